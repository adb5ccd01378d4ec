// SPDX-License-Identifier: MIT
#include "widgets/ControlInput.h"

#include "widgets/ButtonKeys.h"
#include "widgets/ToolTipWrapper.h"
#include "widgets/WheelGuard.h"

#include <QCoreApplication>

namespace kv {

void installControlInput() {
    // The static flag is set only once the application exists. A call made before that does
    // nothing and leaves later calls free to install.
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    // The filters are children of the application and are freed with it.
    qApp->installEventFilter(new WheelGuard(qApp));
    qApp->installEventFilter(new ButtonKeys(qApp));
    qApp->installEventFilter(new ToolTipWrapper(qApp));
}

} // namespace kv
