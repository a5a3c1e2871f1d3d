// A message box for the player. Every box is traced "msgbox TITLE | TEXT" and then handed to
// the presenter, if one is set (the desktop shows an SDL message box; headless runs show
// none). Safe from any thread: the host's call-backs show boxes from theirs.
#pragma once

#include <functional>
#include <string>

namespace engine {

using MessageBoxPresenter = std::function<void(const std::string& text, const std::string& title)>;

void messageBox(const std::string& text, const std::string& title);
// Null for no presenter.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace engine
