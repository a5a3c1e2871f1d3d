// The app object the front ends run: launch, background and foreground handlers, and the
// device language. The headless driver, the desktop window and the JVM host all start the game
// through `Application::run`.
#pragma once

#include <string>

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls the launch handler once.
    int run();
    void setAnimationInterval(double seconds);

    // The device's two-letter language code as the platform reports it (may be empty, in
    // capitals or with a region; nobody normalises it).
    std::string getCurrentLanguageCode() const;
    static void setDeviceLanguage(const std::string& code);

  private:
    static Application* instance_;
};

}  // namespace engine
