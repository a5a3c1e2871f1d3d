/*
 * Records every message box in the trace, then hands it to the installed presenter, if there is
 * one.
 */
#include "engine/MessageBox.h"

#include <mutex>

#include "engine/Trace.h"

namespace engine {

namespace {
std::mutex gMutex;
MessageBoxPresenter gPresenter;
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    Trace::instance().emit("msgbox " + title + " | " + text);
    MessageBoxPresenter presenter;
    {
        // Only the copy is made under the lock; the call comes after it, so a presenter may itself
        // call messageBox or setMessageBoxPresenter without deadlocking.
        std::lock_guard<std::mutex> lock(gMutex);
        presenter = gPresenter;
    }
    if (presenter) presenter(text, title);
}

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPresenter = std::move(presenter);
}

}  // namespace engine
