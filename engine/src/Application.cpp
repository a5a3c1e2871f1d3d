/*
 * Keeps a pointer to the application object made last and a process-wide language code, and hands
 * the frame interval on to the director.
 */
#include "engine/Application.h"

#include "engine/Director.h"

namespace engine {

Application* Application::instance_ = nullptr;

namespace {
std::string gDeviceLanguage = "en";
}

Application::Application() {
    instance_ = this;
}

Application::~Application() {
    // An older object destroyed late must not clear the pointer to a newer one.
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::getInstance() {
    return instance_;
}

int Application::run() {
    return applicationDidFinishLaunching() ? 0 : 1;
}

void Application::setAnimationInterval(double seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

std::string Application::getCurrentLanguageCode() const {
    return gDeviceLanguage;
}

void Application::setDeviceLanguage(const std::string& code) {
    gDeviceLanguage = code;
}

}  // namespace engine
