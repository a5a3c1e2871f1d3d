/*
 * Makes a node of the Director's window size, described by its first child whose description is
 * not plain "Node", or as "Scene" when there is none.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
}

Scene* Scene::create() {
    Scene* s = new Scene();
    s->init();
    s->autorelease();
    return s;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    for (Node* c : getChildren()) {
        std::string d = c->getDescription();
        if (d != "Node") return d;
    }
    return "Scene";
}

}  // namespace engine
