// Shared pieces of the GUI tests: the one QApplication, running a modal dialog with a scripted
// action, and a fresh temporary directory.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <functional>

namespace qvrx::test {

// The QApplication of the test process, created on first use.
QApplication* EnsureApp();

// Runs `action` with the modal widget as soon as one is shown (use it around a call that
// opens a dialog and waits for it). A dialog still open after a few seconds is rejected and
// the test fails, so a broken action cannot hang the run.
void WhenModal(std::function<void(QWidget*)> action);

// Sends a key press and release carrying exactly `text` to `target`, as typing would (QTest
// derives the text from the key, which cannot give every code page 850 character).
void SendKey(QWidget* target, int key, const QString& text = {},
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(QWidget* target, const QString& text);

// Executes `dialog` modally, runs `action` once it is up, and returns the exec() result.
int ExecWith(QDialog& dialog, std::function<void()> action);

}  // namespace qvrx::test
