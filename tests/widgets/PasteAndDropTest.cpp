// SPDX-License-Identifier: MIT
#include "widgets/PasteFilesModifier.h"

#include "support/Patience.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A screen with a text field and a button, and a paste handler that counts its runs.
struct Screen {
    // Parent of every widget below; each is created with the window as parent, so the window owns
    // and deletes them.
    QWidget window;
    QLineEdit* field;
    QLineEdit* readOnly;
    QPushButton* button;
    // Raised only by the handler passed to apply in the constructor.
    int pastes = 0;

    // The handler is applied before showing, and the window is made active and awaited so that key
    // clicks go to whichever widget has the focus.
    Screen() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        readOnly = new QLineEdit(QStringLiteral("fixed"), &window);
        readOnly->setReadOnly(true);
        button = new QPushButton(QStringLiteral("Go"), &window);
        layout->addWidget(field);
        layout->addWidget(readOnly);
        layout->addWidget(button);
        // The lambda keeps this, so the Screen must stay where it is while the window lives.
        kv::PasteFilesModifier::apply(&window, [this] { ++pastes; });
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, kv::test::patienceMs));
    }
};

// With urls, puts two file URLs plus the first path as text, so a text field pasting that yields
// /tmp/a.png; without, only the text hello. QClipboard takes ownership of the QMimeData it is
// given.
void putOnClipboard(bool urls) {
    auto* data = new QMimeData;
    if (urls) {
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"))});
        data->setText(QStringLiteral("/tmp/a.png"));
    } else {
        data->setText(QStringLiteral("hello"));
    }
    QApplication::clipboard()->setMimeData(data);
}

// The table says an editable field keeps its own text paste and the handler stays out, while a
// read-only field or a button runs the handler even when the clipboard holds only text.
TEST(PasteFilesModifier, CtrlVPastesTextInAFieldBeingEditedAndFilesEverywhereElse) {
    enum class Focus { Field, ReadOnlyField, Button };
    struct Case {
        const char* what;
        Focus focus;
        bool urls;
        int pastes;
        const char* fieldText;
    };
    const Case cases[] = {
        {"text field, text on the clipboard", Focus::Field, false, 0, "hello"},
        {"text field, files on the clipboard", Focus::Field, true, 0, "/tmp/a.png"},
        {"read-only field, files", Focus::ReadOnlyField, true, 1, ""},
        {"button, files", Focus::Button, true, 1, ""},
        {"button, only text: the callback decides", Focus::Button, false, 1, ""},
    };
    for (const Case& c : cases) {
        // A fresh Screen per case, so the paste count starts at zero and the field starts empty.
        Screen screen;
        putOnClipboard(c.urls);
        // The casts give the three branches one common type, QWidget*, as the conditional operator
        // needs.
        QWidget* target = c.focus == Focus::Field           ? static_cast<QWidget*>(screen.field)
                          : c.focus == Focus::ReadOnlyField ? static_cast<QWidget*>(screen.readOnly)
                                                            : static_cast<QWidget*>(screen.button);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(screen.pastes, c.pastes) << c.what;
        // Only the editable field's text is compared, so for the last three cases it shows that
        // the paste did not land in it.
        EXPECT_EQ(screen.field->text(), QString::fromLatin1(c.fieldText)) << c.what;
    }
}

// Plain V, Ctrl+Shift+V and Ctrl+C all leave the count at zero; each plain Ctrl+V counts once, so
// two presses give 2.
TEST(PasteFilesModifier, OnlyCtrlVRunsThePaste) {
    Screen screen;
    putOnClipboard(true);
    screen.button->setFocus();
    QTest::keyClick(screen.button, Qt::Key_V);
    QTest::keyClick(screen.button, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(screen.button, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(screen.pastes, 0);
    QTest::keyClick(screen.button, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(screen.button, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen.pastes, 2);
}

// The handler is applied to a child screen, yet the sibling button's Ctrl+V still runs it, so it
// acts on keys anywhere in the window; once the screen is deleted, the same press runs nothing.
TEST(PasteFilesModifier, NoLongerActsOnceTheScreenIsGone) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new QWidget(&window);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    layout->addWidget(screen);
    layout->addWidget(button);
    int pastes = 0;
    kv::PasteFilesModifier::apply(screen, [&] { ++pastes; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kv::test::patienceMs));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pastes, 1);
    delete screen;
    QTest::keyClick(button, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pastes, 1);
}

// pastedUrls must come only from the URL list: a path given as text gives nothing, and so does a
// null pointer.
TEST(PastedUrls, AreTheClipboardsUrlListOrNothing) {
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.png"));
    EXPECT_TRUE(kv::pastedUrls(&text).isEmpty());
    EXPECT_TRUE(kv::pastedUrls(nullptr).isEmpty());
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    EXPECT_EQ(kv::pastedUrls(&urls), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
}

// A drag that offers a move is accepted and turned into a copy at both enter and drop, and the
// URLs reach the callback only through a posted event, which is why sendPostedEvents is needed
// before received fills.
TEST(FileDropHandler, TakesDropsAsCopiesEvenWhenAMoveIsOffered) {
    QWidget screen;
    QList<QList<QUrl>> received;
    kv::FileDropHandler::install(&screen, [&](const QList<QUrl>& urls) { received.append(urls); });
    EXPECT_TRUE(screen.acceptDrops());

    QMimeData files;
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))};
    files.setUrls(urls);
    // The file manager proposes a move; a move would let it delete the source.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // Set to a move explicitly, so a copy read back afterwards must come from the handler.
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&screen, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&screen, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(received.isEmpty()) << "handed over after the drop event, not inside it";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), urls);
}

// The event is marked unaccepted before sending, so a true result could only come from the handler
// taking a drag that carries no URLs.
TEST(FileDropHandler, RefusesDragsWithoutUrls) {
    QWidget screen;
    int drops = 0;
    kv::FileDropHandler::install(&screen, [&](const QList<QUrl>&) { ++drops; });
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&screen, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(drops, 0);
}

} // namespace
