/*
 * Builds the level map and runs it until another scene takes over. init puts up the pictures,
 * starts the looping actions and leaves input off; delayed calls switch it on later. A tap on an
 * icon goes from ccTouchesBegan through chooseLevel to setLevel, which starts AmbulanceMove; that
 * method schedules itself once per leg until the target waypoint is reached, and then ReplaceScene
 * opens the story. A tap changes chosenLevel, and the arrival copies it to the global whichLevel,
 * the level the ambulance stands at. Places in the tables are design units, scaled by designPoint.
 */
#include "shell/Level_Screen.h"

#include <cstdio>

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "shell/EXZoomController1.h"
#include "shell/LanguageSelection.h"
#include "shell/MainScreen.h"
#include "shell/RoundFadeTransition.h"
#include "shell/StoryView.h"
#include "surgery/OpacityState.h"

namespace {
using engine::Vec2;

constexpr double kAddMoreDelay = 1;
constexpr double kInputDelay = 3;
constexpr float kToMainMenuSeconds = 1.5f;
constexpr int kButtonZ = 100;
constexpr int kFrontIconZ = 1;
constexpr int kCloudZ = 50;
constexpr int kTapBurstZ = 50;
constexpr float kPhoneY = 0.8f;

const Vec2 kWaterParticles[] = {{476, 508}, {670, 431}, {80, 714}, {295, 692}};

// LS_Tree4 sways +15 and back, LS_Tree3 -10 and back.
struct TreeSpec {
    bool tall;
    Vec2 at;
};
const TreeSpec kTrees[] = {
    {true, {419, 45}},  {false, {661, 24}}, {true, {721, 333}}, {false, {94, 188}},
    {true, {520, 347}}, {false, {52, 639}}, {true, {649, 500}}, {false, {529, 933}},
    {true, {608, 523}}, {false, {52, 491}}, {true, {687, 950}}, {true, {375, 960}},
    {true, {180, 942}},
};

struct BuildingSpec {
    const char* picture;
    Vec2 at;
};
const BuildingSpec kBuildings[] = {
    {"LS_Tent.png", {669, 287}},  {"LS_home5.png", {604, 254}},  {"LS_house.png", {131, 371}},
    {"LS_level.png", {149, 610}}, {"LS_house2.png", {626, 872}}, {"LS_wall.png", {299, 910}},
};

const Vec2 kIcons[Level_Screen::kLevelCount] = {
    {486, 74},  {451, 236}, {282, 167}, {171, 220}, {291, 372},
    {327, 506}, {265, 610}, {537, 586}, {723, 782}, {410, 754},
};
const Vec2 kWaypoints[Level_Screen::kWaypointCount] = {
    {500, 165}, {410, 201}, {316, 243}, {241, 292}, {335, 346}, {445, 409}, {344, 459},
    {264, 489}, {192, 520}, {317, 592}, {497, 674}, {640, 748}, {486, 817},
};
// Waypoints 5, 6 and 8 belong to no level and are merely driven through. Going from level 5 to
// level 6 therefore means waypoints 4 to 7: three legs, 1.5 s.
const int kWaypointOfLevel[Level_Screen::kLevelCount] = {0, 1, 2, 3, 4, 7, 9, 10, 11, 12};

// The picture of the leg that leaves a level's waypoint, going up and going down; back-left
// where there is no such leg.
struct StandingSpec {
    const char* up;
    const char* down;
};
// Left and right follow the x of the next waypoint. Level 5 stands at waypoint 4 (x 335): up leads
// to x 445, so back-right, and down to x 241, so front-left. Moving a waypoint sideways can make a
// row here or in kTurns wrong.
const StandingSpec kStanding[Level_Screen::kLevelCount] = {
    {"avatarbackleft.png", "avatarbackleft.png"},   {"avatarbackleft.png", "avatarfrontright.png"},
    {"avatarbackleft.png", "avatarfrontright.png"}, {"avatarbackright.png", "avatarfrontright.png"},
    {"avatarbackright.png", "avatarfrontleft.png"}, {"avatarbackleft.png", "avatarfrontright.png"},
    {"avatarbackright.png", "avatarfrontleft.png"}, {"avatarbackright.png", "avatarfrontleft.png"},
    {"avatarbackleft.png", "avatarfrontleft.png"},  {"avatarbackleft.png", "avatarfrontright.png"},
};

// Longer than the 1.0 s bounce that setLevel starts, so the ambulance has settled before its first
// leg.
constexpr double kDriveStartDelay = 1.5;
constexpr double kLegSeconds = 0.5;
constexpr double kArrivalPause = 0.5;
constexpr float kToStorySeconds = 2.5f;

// Where a leg ends the road turns: the picture the ambulance shows from there, up and down.
struct TurnSpec {
    int waypoint;
    const char* up;
    const char* down;
};
// These are the waypoints where x changes direction, so both ways on from them lead to the same
// side. Waypoint 3 (x 241) lies left of 2 (x 316) and of 4 (x 335): the picture turns right
// whether the ambulance goes up or down.
const TurnSpec kTurns[] = {
    {3, "avatarbackright.png", "avatarfrontright.png"},
    {5, "avatarbackleft.png", "avatarfrontleft.png"},
    {8, "avatarbackright.png", "avatarfrontright.png"},
    {11, "avatarbackleft.png", "avatarfrontleft.png"},
};

// Uniform in [0, 1]: the 32-bit draw over its largest value.
double unitInclusive() {
    return engine::platformRandom() / 4294967295.0;
}

// Uniform in [0, 1): the 32-bit draw over 2^32.
double unitExclusive() {
    return engine::platformRandom() / 4294967296.0;
}

// A sway leg: 0.9 to 1.9 s, drawn once when the tree is made.
double swaySeconds() {
    return 0.9 + unitInclusive();
}

void playClick() {
    engine::AudioEngine::instance().playEffect("Other button.mp3");
}

bool holds(const engine::Node* node, Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

// Pure scaling with no offset, so it also converts distances, as CloudCreate does for the drift.
Vec2 designPoint(Vec2 at) {
    return {at.x * designScaleX(), at.y * designScaleY()};
}
}  // namespace

engine::Scene* Level_Screen::scene() {
    engine::Scene* scene = BannerSqueeze::createScene();
    if (Level_Screen* layer = create()) scene->addChild(layer);
    return scene;
}

Level_Screen* Level_Screen::create() {
    auto* layer = new Level_Screen();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

int Level_Screen::waypointOfLevel(int level) {
    return level >= 1 && level <= kLevelCount ? kWaypointOfLevel[level - 1] : -1;
}

std::string Level_Screen::standingPicture(int level, bool goingUp) {
    if (level < 1 || level > kLevelCount) return "avatarbackleft.png";
    return goingUp ? kStanding[level - 1].up : kStanding[level - 1].down;
}

Vec2 Level_Screen::waypointPosition(int waypoint) {
    return waypoint >= 0 && waypoint < kWaypointCount ? kWaypoints[waypoint] : kWaypoints[0];
}

Vec2 Level_Screen::iconPosition(int level) {
    return level >= 1 && level <= kLevelCount ? kIcons[level - 1] : kIcons[0];
}

// Named once the fade into the map is over, so that they never decode beside a level's.
void Level_Screen::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    picturesAhead = ScenePictures::decodeAhead(
        {ScenePictures::mainScreen(), ScenePictures::languageSelection()});
}

// The order of the build matters. The reordering needs the icons from addRoad, addZoomController
// reads the background's size, and placeAmbulance moves the ambulance. At equal z the order of
// adding also decides what covers what, so the water goes in before the background and the
// ambulance after the road.
bool Level_Screen::init() {
    if (!Layer::init()) return false;
    GoogleAnalytics::sendScreen(ScreenName::LevelScreen);
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    scheduleOnce(&Level_Screen::setAddMore, kAddMoreDelay);
    auto& audio = engine::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("LEVEL SCREEN.mp3", true);
    isMainScreen = 0;
    chosenLevel = whichLevel;
    setTouchEnabled(false);

    addButtons();
    addWater();
    background = addPicture("LS_bg.png", {384, 512}, designScaleX(), designScaleY());
    addTrees();
    addBuildings();
    addRoad();
    ambulance =
        addPicture("avatarbackleft.png", waypointPosition(0), designScaleX(), designScaleY());
    addPicture("LS_store.png", {673, 619}, designScaleX(), meanDesignScale() * kPhoneY);
    // These four icons are lifted from z 0 to 1, in front of the ambulance and the buildings,
    // which stay at 0.
    for (int level : {1, 3, 4, 6}) reorderChild(levelIcons[level - 1], kFrontIconZ);

    scheduleOnce(&Level_Screen::Set_Keypad_On, kInputDelay);
    // Three starts in all: now, at 0.3 s and at 0.9 s. A cloud makes its own successor, so a
    // further start here would mean one more cloud for the life of the screen.
    CloudCreate(this);
    for (double delay : {0.3, 0.9}) {
        runAction(engine::Sequence::create({
            engine::DelayTime::create(delay),
            engine::CallFuncN::create([this](engine::Node* n) { CloudCreate(n); }),
        }));
    }
    addZoomController();
    ZoomOut();
    placeAmbulance();
    return true;
}

// The place is given in design units and scaled here, but the scale arguments are taken as they
// are, so callers multiply in the design scale themselves.
engine::Sprite* Level_Screen::addPicture(const std::string& file, Vec2 at, float scaleX,
                                         float scaleY, int z) {
    auto* sprite = engine::Sprite::create(file);
    sprite->setPosition(designPoint(at));
    sprite->setScale(scaleX, scaleY);
    addChild(sprite, z);
    return sprite;
}

void Level_Screen::addButtons() {
    float sx = designScaleX(), sy = meanDesignScale() * kPhoneY;
    auto pulseOut = [sx, sy] { return engine::ScaleTo::create(0.3, 1.05f * sx, 1.05f * sy); };
    auto pulseBack = [sx, sy] { return engine::ScaleTo::create(0.3, sx, sy); };

    homeButton = addPicture("home.png", {70, 954}, sx, sy, kButtonZ);
    homeButton->runAction(engine::RepeatForever::create(engine::Sequence::create({
        pulseOut(),
        pulseBack(),
        engine::DelayTime::create(3),
    })));
    // Both loops last 3.6 s, so they stay in step: home pulses from 0 to 0.6 s of a round and
    // language from 1.5 to 2.1 s, and the two pulses do not overlap.
    languageButton = addPicture("MultiButton.png", {180, 954}, sx, sy, kButtonZ);
    languageButton->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(1.5),
        pulseOut(),
        pulseBack(),
        engine::DelayTime::create(1.5),
    })));
}

void Level_Screen::addWater() {
    addPicture("LS_water.png", {384, 512}, designScaleX(), designScaleY());
    for (Vec2 at : kWaterParticles) {
        auto* water = engine::ParticleSystem::create("WaterParticle.plist");
        water->setPosition(designPoint(at));
        water->setScale(designScaleX(), designScaleY());
        addChild(water);
    }
}

void Level_Screen::addTrees() {
    for (const TreeSpec& tree : kTrees) {
        auto* sprite = addPicture(tree.tall ? "LS_Tree4.png" : "LS_Tree3.png", tree.at,
                                  designScaleX(), designScaleY());
        sprite->setAnchorPoint({0.5f, 0});
        float angle = tree.tall ? 15 : -10;
        double there = swaySeconds();
        double back = swaySeconds();
        sprite->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::RotateBy::create(there, angle),
            engine::RotateBy::create(back, -angle),
        })));
    }
}

void Level_Screen::addBuildings() {
    for (const BuildingSpec& building : kBuildings)
        addPicture(building.picture, building.at, designScaleX(), meanDesignScale() * kPhoneY);

    float sx = designScaleX(), sy = designScaleY();
    auto* bigTree = addPicture("LS_treee.png", {86, 841}, sx, sy);
    bigTree->setAnchorPoint({0.65f, 0.2f});
    double turn = swaySeconds(), grow = swaySeconds();
    double turnBack = swaySeconds(), shrink = swaySeconds();
    // A Spawn lasts as long as its longer part. With turn 1.2 s and grow 1.7 s the tree holds its
    // angle for the last 0.5 s while it is still growing, and then both go back together.
    bigTree->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::Spawn::create({engine::RotateBy::create(turn, -10),
                               engine::ScaleTo::create(grow, 1.1f * sx, 1.1f * sy)}),
        engine::Spawn::create(
            {engine::RotateBy::create(turnBack, 10), engine::ScaleTo::create(shrink, sx, sy)}),
    })));
}

// Each level icon followed by the waypoint marker of the same number less one, then the
// markers past the last icon.
void Level_Screen::addRoad() {
    float s = meanDesignScale();
    auto addMarker = [this](int w) {
        waypoints[w] = addPicture("WireHidden.png", kWaypoints[w], 0.1f * designScaleX(),
                                  0.1f * designScaleY());
        waypoints[w]->setVisible(false);
    };
    for (int i = 0; i < kLevelCount; ++i) {
        char picture[32];
        std::snprintf(picture, sizeof picture, "LS_Level%d.png", i + 1);
        // chooseLevel ends its bounce at these same factors, 1.1 and 0.9; change both places
        // together, or a tapped icon keeps a different size.
        levelIcons[i] = addPicture(picture, kIcons[i], 1.1f * s, 0.9f * s);
        levelIcons[i]->setAnchorPoint({0.5f, 0});
        addMarker(i);
    }
    for (int w = kLevelCount; w < kWaypointCount; ++w) addMarker(w);
}

void Level_Screen::addZoomController() {
    zoomController = EXZoomController1::controllerWithNode(this);
    if (!zoomController) return;
    engine::Size window = engine::Director::getInstance()->getWinSize();
    zoomController->setWindowRect(engine::Rect(0, 0, window.width, window.height));
    engine::Size picture = background->getContentSize();
    zoomController->setBoundingRect(
        engine::Rect(0, 0, picture.width * designScaleX(), picture.height * designScaleY()));
    zoomController->scaleDownLimit = zoomController->getOptimalZoomOutLimit();
    zoomController->scaleUpLimit = 2;
    addChild(zoomController);
    zoomController->setTouchEnabled(false);
    // Far above the class default: a pinch past the dead zone snaps to one of the limits.
    zoomController->pinchRate = 2;
}

// Puts the ambulance where the last drive ended, facing the way it went, since isGoingUpSide
// outlives the screen. For a level off the map both waypoints keep 0 and the ambulance keeps the
// place and picture init gave it.
void Level_Screen::placeAmbulance() {
    int target = waypointOfLevel(chosenLevel);
    if (target >= 0) targetWaypoint = target;
    int standing = waypointOfLevel(whichLevel);
    if (standing >= 0) {
        currentWaypoint = standing;
        ambulance->setPosition(designPoint(kWaypoints[currentWaypoint]));
        ambulance->setTexture(standingPicture(whichLevel, isGoingUpSide != 0));
    }
    bounceAmbulance(1);
}

// Five steps of 0.2 s, 1.0 s in all, stretch the ambulance wide, tall, wide, tall and back. The
// last step sets the mean scale on both axes, which from the first bounce on replaces the separate
// x and y scales given in init.
void Level_Screen::bounceAmbulance(double delay) {
    float s = meanDesignScale();
    ambulance->runAction(engine::Sequence::create({
        engine::DelayTime::create(delay),
        engine::ScaleTo::create(0.2, 1.1f * s, s),
        engine::ScaleTo::create(0.2, s, 1.1f * s),
        engine::ScaleTo::create(0.2, 1.1f * s, s),
        engine::ScaleTo::create(0.2, s, 1.1f * s),
        engine::ScaleTo::create(0.2, s, s),
    }));
}

void Level_Screen::setAddMore(float) {
    demoClass::ShowFullScreenAd();
    demoClass::VESKPromotion_ShowMoreButton();
}

void Level_Screen::Set_Keypad_On(float) {
    setKeypadEnabled(true);
}

// Despite the name, no zoom is changed: this waits and then lets TouchOn open the input.
void Level_Screen::ZoomOut() {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kInputDelay),
        engine::CallFunc::create([this] { TouchOn(); }),
    }));
}

void Level_Screen::TouchOn() {
    setTouchEnabled(true);
    if (zoomController) zoomController->setTouchEnabled(true);
}

// The sender is the layer itself when init or its delayed actions call this, and a cloud when a
// drift has ended. The tag and the comparison with this keep the layer from being removed in the
// first case.
void Level_Screen::CloudCreate(engine::Node* sender) {
    // A cloud that has crossed the map is out of sight for good.
    if (sender && sender != this && sender->getTag() == kCloudTag) sender->removeFromParent();

    // The cloud is placed at firstHeight, but the zero-length MoveTo puts it at height as soon as
    // its actions run, so height is what counts. A height of 0.5 gives y = 100 + 824 * 0.5 = 512
    // design units.
    double firstHeight = unitExclusive();
    double height = unitExclusive();
    double drift = unitInclusive();
    auto* cloud = engine::Sprite::create("LS_cloud.png");
    cloud->setPosition(designPoint({-150, static_cast<float>(100 + 824 * firstHeight)}));
    cloud->setScale(designScaleX(), designScaleY());
    cloud->setTag(kCloudTag);
    addChild(cloud, kCloudZ);
    // From x -150 the drift of 1100 ends at x 950. It takes 18 to 25 s: a drift value of 0.4 gives
    // 18 + 2.8 = 20.8 s.
    cloud->runAction(engine::Sequence::create({
        engine::MoveTo::create(0, designPoint({-150, static_cast<float>(100 + 824 * height)})),
        engine::MoveBy::create(18 + 7 * drift, designPoint({1100, 0})),
        engine::CallFuncN::create([this](engine::Node* n) { CloudCreate(n); }),
    }));
}

std::string Level_Screen::turningPicture(int waypoint, bool goingUp) {
    for (const TurnSpec& turn : kTurns)
        if (turn.waypoint == waypoint) return goingUp ? turn.up : turn.down;
    return "";
}

// Expects chosenLevel to be set. Example: the ambulance stands at level 5 (waypoint 4) and level 7
// (waypoint 9) is tapped. isGoingUpSide becomes 1, the picture is avatarbackright.png, the five
// legs run from 1.5 to 4.0 s and the story follows at 4.5 s.
void Level_Screen::setLevel() {
    int target = waypointOfLevel(chosenLevel);
    if (target >= 0) targetWaypoint = target;
    if (currentWaypoint != targetWaypoint) {
        isGoingUpSide = currentWaypoint < targetWaypoint ? 1 : 0;
        // A level off the map keeps the waypoint and the picture the ambulance has.
        int standing = waypointOfLevel(whichLevel);
        if (standing >= 0) {
            currentWaypoint = standing;
            ambulance->setPosition(waypoints[currentWaypoint]->getPosition());
            ambulance->setTexture(standingPicture(whichLevel, isGoingUpSide != 0));
        }
    }
    bounceAmbulance(0);
    // The start waypoint is fixed when the sequence is built, so currentWaypoint must be settled
    // by now. With no leg to drive, AmbulanceMove sees the arrival before the siren starts;
    // ReplaceScene, half a second later, still comes after the siren and stops it.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kDriveStartDelay),
        engine::CallFuncND::create(
            [this](engine::Node* n, intptr_t w) { AmbulanceMove(n, static_cast<int>(w)); },
            currentWaypoint),
        engine::CallFunc::create([this] { AmbulanceSoundOn(); }),
    }));
}

// Handles one waypoint and schedules itself for the next, so the chain ends when waypoint equals
// targetWaypoint. The step is a single waypoint towards the target from either side, so it cannot
// jump past it.
void Level_Screen::AmbulanceMove(engine::Node*, int waypoint) {
    currentWaypoint = waypoint;
    if (waypoint == targetWaypoint) {
        // whichLevel is changed here and not at the tap, because until now it named the level the
        // ambulance had left. It has to be set before ReplaceScene, which opens that level's
        // story.
        whichLevel = chosenLevel;
        setTouchEnabled(false);
        bounceAmbulance(0);
        runAction(engine::Sequence::create({
            engine::DelayTime::create(kArrivalPause),
            engine::CallFunc::create([this] { ReplaceScene(); }),
        }));
        return;
    }
    int next = waypoint < targetWaypoint ? waypoint + 1 : waypoint - 1;
    // The move starts with the sequence's first step, after the last leg's move has ended.
    ambulance->runAction(engine::Sequence::create({
        engine::MoveTo::create(kLegSeconds, waypoints[next]->getPosition()),
        engine::CallFunc::create([this, next] { ChangeAmbulanceRotation(next); }),
    }));
    // The next step is timed on the layer and the move on the ambulance. Both last kLegSeconds,
    // and because MoveTo aims at a fixed place, a frame's difference between them does not add up
    // over the legs.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kLegSeconds),
        engine::CallFuncND::create(
            [this](engine::Node* n, intptr_t w) { AmbulanceMove(n, static_cast<int>(w)); }, next),
    }));
}

void Level_Screen::ChangeAmbulanceRotation(int reachedWaypoint) {
    std::string picture = turningPicture(reachedWaypoint, isGoingUpSide != 0);
    if (!picture.empty()) ambulance->setTexture(picture);
}

void Level_Screen::AmbulanceSoundOn() {
    auto& audio = engine::AudioEngine::instance();
    // The siren loops, so the old one must be stopped before its id is overwritten; afterwards
    // that sound could no longer be stopped by id.
    audio.stopEffect(sirenId);
    sirenId = audio.playEffect("Ambulance Sound.mp3", true);
}

void Level_Screen::AmbulanceSoundOff() {
    engine::AudioEngine::instance().stopEffect(sirenId);
}

void Level_Screen::ReplaceScene() {
    AmbulanceSoundOff();
    engine::AudioEngine::instance().stopAllEffects();
    demoClass::VESKPromotion_HideMoreButton();
    BannerSqueeze::replaceScene(RoundFadeTransition::create(kToStorySeconds, StoryView::scene()));
}

// Acts on the press, not the release, and looks at the first touch alone. A pan that begins on an
// icon therefore chooses that icon.
void Level_Screen::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint = convertTouchToNodeSpace(touches.front());
    // The squeezed popup leaves the buttons' strip uncovered: while it is open they are dead.
    if (getChildByTag(kLanguagePopupTag)) return;
    if (!opacity_state::isArmed(homeButton) || !opacity_state::isArmed(languageButton)) return;
    if (holds(homeButton, touchPoint)) {
        goHome();
        return;
    }
    if (holds(languageButton, touchPoint)) {
        openLanguagePopup();
        return;
    }
    for (int level = 1; level <= kLevelCount; ++level) {
        if (holds(levelIcons[level - 1], touchPoint)) {
            chooseLevel(level);
            return;
        }
    }
}

void Level_Screen::ccTouchesMoved(const engine::TouchSet& touches) {
    if (!touches.empty()) touchPoint = convertTouchToNodeSpace(touches.front());
}

void Level_Screen::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint = convertTouchToNodeSpace(touches.front());
    engine::debugLog("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
}

void Level_Screen::goHome() {
    playClick();
    opacity_state::markPlaced(homeButton);
    demoClass::VESKPromotion_HideMoreButton();
    float sx = designScaleX(), sy = meanDesignScale() * kPhoneY;
    homeButton->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1, 1.1f * sx, 1.1f * sy),
        engine::ScaleTo::create(0.1, sx, sy),
    }));
    setTouchEnabled(false);
    setKeypadEnabled(false);
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(kToMainMenuSeconds, MainScreen::scene()));
}

void Level_Screen::openLanguagePopup() {
    playClick();
    opacity_state::markPlaced(languageButton);
    float sx = designScaleX(), sy = meanDesignScale() * kPhoneY;
    languageButton->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1, 1.1f * sx, 1.1f * sy),
        engine::ScaleTo::create(0.1, sx, sy),
        engine::DelayTime::create(2),
        engine::FadeTo::create(0, opacity_state::kArmed),
    }));
    demoClass::VESKPromotion_HideMoreButton();
    auto* popup = LanguageSelection::create();
    if (!popup) return;
    addChild(popup, kLanguagePopupZ, kLanguagePopupTag);
    if (isIphone5) {
        popup->setScaleY(0.8f);
        popup->setPositionY(static_cast<float>(-(I5_Height / 2)));
    }
}

// Input goes off first, so a second tap cannot change chosenLevel while the ambulance is on its
// way.
void Level_Screen::chooseLevel(int level) {
    setKeypadEnabled(false);
    setTouchEnabled(false);
    engine::AudioEngine::instance().playEffect("particleSound.mp3");
    chosenLevel = level;
    setLevel();
    demoClass::VESKPromotion_HideMoreButton();
    // The level is passed in because whichLevel still holds the old one. The shortest way to the
    // story, with no leg to drive, takes 2.0 s, which is the least time the decoding gets before
    // StoryView is built.
    storyPictures = ScenePictures::decodeAhead(ScenePictures::story(level));

    engine::Sprite* icon = levelIcons[level - 1];
    auto* burst = engine::ParticleSystem::create("Character_Select.plist");
    // The icon is anchored at its foot, so the burst is lifted 40 design units to sit on the
    // picture.
    burst->setPosition(icon->getPositionX(), icon->getPositionY() + 40 * designScaleY());
    burst->setScale(0.3f * designScaleX(), 0.3f * designScaleY());
    addChild(burst, kTapBurstZ);

    float s = meanDesignScale();
    float bx = 1.1f * s, by = 0.9f * s;
    icon->stopAllActions();
    icon->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.2, 1.2f * bx, by),
        engine::ScaleTo::create(0.2, bx, 1.2f * by),
        engine::ScaleTo::create(0.2, 1.2f * bx, by),
        engine::ScaleTo::create(0.2, bx, 1.2f * by),
        engine::ScaleTo::create(0.2, bx, by),
    }));
}

void Level_Screen::keyBackClicked() {
    // An open popup is recognised by its tag among the children; the global flag is cleared along
    // with it.
    if (getChildByTag(kLanguagePopupTag)) {
        isMultiLanguagePopupOpen = 0;
        engine::AudioEngine::instance().stopAllEffects();
        removeChildByTag(kLanguagePopupTag, true);
        demoClass::VESKPromotion_ShowMoreButton();
        return;
    }
    leaveForMainMenu();
}

void Level_Screen::leaveForMainMenu() {
    engine::debugLog("ABC...");
    demoClass::VESKPromotion_HideMoreButton();
    engine::AudioEngine::instance().stopAllEffects();
    setTouchEnabled(false);
    setKeypadEnabled(false);
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(kToMainMenuSeconds, MainScreen::scene()));
}
