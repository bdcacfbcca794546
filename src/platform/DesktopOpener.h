#pragma once

#include <QUrl>

#include <functional>

// Hands web addresses, mail addresses and documents to the desktop. Where the desktop has an
// opener program that answers by its exit code (xdg-open on Linux and the BSDs), that program
// runs as a child of its own: the window never waits for it, a failure it reports later calls
// `onFailure` on the user-interface thread, and one still running when the program ends is
// left running (it may be the browser itself). Elsewhere, and where no opener program is
// installed, QDesktopServices opens the URL and its answer is the only one.
namespace DesktopOpener {

// False when the URL could not be handed over at all; a later failure calls onFailure, if set.
bool open(const QUrl& url, const std::function<void()>& onFailure = {});

} // namespace DesktopOpener
