/*
 * Defines the shared globals with their starting values and a reset that assigns the same values
 * again.
 */
#include "core/GameGlobals.h"

engine::Size My_ScreenSize;
unsigned char isIphone5 = 0;
int LanguageID = 13;
int musicBG = 1;
int musicVocal = 1;
unsigned char isMainScreen = 0;
float ScalePixels = 100.0f;

unsigned char isMultiLanguagePopupOpen = 0;
int I5_Height = 0;
ParticleSetup* particle = nullptr;
LanguageSelection* MultiLanguage = nullptr;

int whichLevel = 1;
unsigned char isGoingUpSide = 1;
unsigned char isStory = 0;
unsigned char isSettingWorking = 0;

// Repeats the initialisers above by hand, so a new variable or a changed default has to be entered
// in both places.
void resetGameGlobals() {
    My_ScreenSize = engine::Size();
    isIphone5 = 0;
    LanguageID = 13;
    musicBG = 1;
    musicVocal = 1;
    isMainScreen = 0;
    ScalePixels = 100.0f;

    isMultiLanguagePopupOpen = 0;
    I5_Height = 0;
    // Only the pointer is cleared; the layer itself is not deleted here.
    particle = nullptr;
    MultiLanguage = nullptr;

    whichLevel = 1;
    isGoingUpSide = 1;
    isStory = 0;
    isSettingWorking = 0;
}
