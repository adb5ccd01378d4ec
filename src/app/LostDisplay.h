// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QThreadPool;

namespace kv::lostdisplay {

// When the display's server goes away, Qt (on X11 and on Wayland) and Xlib end the process by exit(), from
// wherever they notice, while jobs still run: exit() destroys static objects under the workers, which then crash.
// From the call on, a lost display ends the process instead as a termination signal's last step does
// (quitting::stopNow over `pool`): writing stops, the jobs get a moment to notice, this run's temporaries go, and
// it leaves by _Exit, running no destructor and no exit handler. What the lists' notes say stands: a file under
// way runs again at the next start, and nothing counts against it. Once per process, after the application's
// platform is up (Qt installs its own handlers as it connects).
void endOrderly(QThreadPool& pool);

// Whether Qt's warning `message` says that its connection to the display broke (Qt exits right after).
bool saysDisplayLost(const QString& message);

} // namespace kv::lostdisplay
