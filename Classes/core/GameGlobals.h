// The game's process-wide variables, all in one place, and the one reset that puts them back to
// the values a fresh process has (the tests run it around every case).
#pragma once

#include "engine/Types.h"

class ParticleSetup;
class LanguageSelection;

// The design frame every position is written for; (768, 1024) from launch on.
extern engine::Size My_ScreenSize;
// The phone layout flag; set at launch, so every screen uses its phone variant.
extern unsigned char isIphone5;
// The current language identifier (an index of GameLanguage's table); 13 before launch.
extern int LanguageID;
// The audio switches, 1 on and 0 off; not stored.
extern int musicBG;
extern int musicVocal;
// Set while the main menu shows.
extern unsigned char isMainScreen;
// The banner size the host last reported, plus 1; 100 before the first report.
extern float ScalePixels;

// Set while the language popup is open; the main menu ignores its touches meanwhile.
extern unsigned char isMultiLanguagePopupOpen;
// The phone layout's lift of the popup's buttons: 44 with isIphone5, else 0.
extern int I5_Height;
// The main menu's celebration layer and the popup opened from it; neither pointer owns.
extern ParticleSetup* particle;
extern LanguageSelection* MultiLanguage;

// The level whose story and scene come next (1-10); the ambulance waits at its waypoint.
extern int whichLevel;
// The ambulance's direction of its last drive: 1 up the road (towards higher waypoints), 0 down.
extern unsigned char isGoingUpSide;
// Set while a story shows: the setting panel ignores taps and the panel-tool scenes wait.
extern unsigned char isStory;
// Set while a share runs: the panel's taps and every surgery scene's back key are ignored.
extern unsigned char isSettingWorking;

// Every variable above back to its value at the start of the process.
void resetGameGlobals();
