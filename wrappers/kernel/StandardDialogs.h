// The modal statics of the font, colour and file dialogs and of message boxes,
// run as Qt runs them but with the dialog on the heap under a guard. Qt keeps
// that dialog on the stack as a child of the parent: deleting the parent (or
// one of its ancestors) inside the modal loop, by a deferred deletion the loop
// runs or by the application itself, would delete a stack object. A dialog
// deleted inside its loop answers as a rejected one: the initial font, an
// invalid colour (getRgba: the initial value, not ok), no file, no button
// (-1 for the forms with button texts, whose answer is a button's number).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

namespace kvqt::members {

QFont FontDialog(bool* ok, const QFont& initial, QWidget* parent, const QString& title = QString());
QFont FontDialog(bool* ok, QWidget* parent);
QColor ColorDialog(const QColor& initial, QWidget* parent);
QRgb RgbaDialog(QRgb initial, bool* ok, QWidget* parent);

QString OpenFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter, QFileDialog::Options options);
QStringList OpenFilesDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options);
QString SaveFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter, QFileDialog::Options options);
QString DirectoryDialog(QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options);

// A message box of standard buttons (Qt's answer: the button clicked).
QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton);
// The older forms: up to three button codes, or three button texts with the
// numbers of the default and escape buttons (Qt's answer: the box's result).
int MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, int button0,
               int button1, int button2);
int MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QString& button0Text, const QString& button1Text, const QString& button2Text,
               int defaultButtonNumber, int escapeButtonNumber);

}  // namespace kvqt::members
