// SPDX-License-Identifier: MIT
#include "screens/frame/PanelVisibility.h"

#include "platform/Preferences.h"

namespace kv {

bool PanelVisibility::isVisible(const Preferences& preferences) {
    return preferences.boolValue(QString::fromLatin1(key)).value_or(true);
}

void PanelVisibility::setVisible(Preferences& preferences, bool visible) {
    preferences.setBool(QString::fromLatin1(key), visible);
    Q_EMIT notifier().changed(visible);
}

PanelVisibility& PanelVisibility::notifier() {
    // A signal hub only: it holds no value, the preferences store does.
    static PanelVisibility instance;
    return instance;
}

} // namespace kv
