// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, IsTitledKestrovane) {
    kv::MainWindow window;
    EXPECT_EQ(window.windowTitle(), QString("Kestrovane"));
}
