// Qt's bodies of the standard dialogs' statics, each with its dialog made on
// the heap and held by a guard over the modal loop.
#include "StandardDialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QPushButton>

namespace kvqt::members {

namespace {

// Runs `dialog` modally and answers read(dialog, exec's code); `gone` when the
// loop deleted the dialog (with its parent or an ancestor). The dialog is
// deleted on the way out when it still lives.
template <class D, class Read, class R>
R Run(D* dialog, Read read, R gone)
{
    // The modal loop can destroy the parent and the dialog with it; the QPointer then turns null,
    // where the raw pointer would dangle.
    QPointer<D> held(dialog);
    // Declared after held, so it runs while held still exists, and after the return value is
    // built. Deleting a null pointer does nothing when the dialog is already gone. What read
    // returns must therefore be a value, not a reference into the dialog.
    struct Drop {
        QPointer<D>& d;
        ~Drop() { delete d.data(); }
    } drop{held};
    const int code = dialog->exec();
    if (!held) return gone;
    return read(*held, code);
}

// A local file's URL becomes a plain path and another scheme keeps its full URL text. An empty URL
// takes the first branch and gives an empty string.
QString LocalOrUrl(const QUrl& url) { return url.isLocalFile() || url.isEmpty() ? url.toLocalFile() : url.toString(); }

// Qt's dialog of the file getters: the directory and its file (if any) taken
// from dir as a local file's URL, the file mode and the options.
QFileDialog* FileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QFileDialog::FileMode mode, QFileDialog::Options options)
{
    auto* dialog = new QFileDialog(parent, caption, dir, filter);
    dialog->setFileMode(mode);
    dialog->setOptions(options);
    // Limits the choice to local files, whatever other schemes the platform's dialog could offer.
    dialog->setSupportedSchemes(QStringList(QStringLiteral("file")));
    return dialog;
}

// selectedFilter is both input and output, and may be null. A non-empty value preselects a name
// filter before the loop starts; the filter in use at the end is written back on acceptance alone.
// Cancelled or deleted, the dialog leaves it as it was and the answer is an empty R.
template <class R>
R RunFileDialog(QFileDialog* dialog, QString* selectedFilter, R (*read)(const QFileDialog&))
{
    if (selectedFilter && !selectedFilter->isEmpty()) dialog->selectNameFilter(*selectedFilter);
    return Run(
        dialog,
        [&](QFileDialog& d, int code) {
            if (code != QDialog::Accepted) return R();
            if (selectedFilter) *selectedFilter = d.selectedNameFilter();
            return read(d);
        },
        R());
}

// value(0) on an empty list gives an empty QUrl instead of failing, so no selection reads as an
// empty string.
QString FirstFile(const QFileDialog& d) { return LocalOrUrl(d.selectedUrls().value(0)); }

QStringList AllFiles(const QFileDialog& d)
{
    QStringList names;
    for (const QUrl& url : d.selectedUrls()) names << LocalOrUrl(url);
    return names;
}

}  // namespace

QFont FontDialog(bool* ok, const QFont& initial, QWidget* parent, const QString& title)
{
    auto* dialog = new QFontDialog(parent);
    dialog->setOptions({});
    dialog->setCurrentFont(initial);
    if (!title.isEmpty()) dialog->setWindowTitle(title);
    // Starts as the initial font, so a cancelled or deleted dialog hands that back with *ok false.
    // The lambda writes it by reference because Run itself returns the acceptance.
    QFont chosen = initial;
    const bool accepted = Run(
        dialog,
        [&](QFontDialog& d, int code) {
            if (code) chosen = d.selectedFont();
            return code != 0;
        },
        false);
    if (ok) *ok = accepted;
    return chosen;
}

QFont FontDialog(bool* ok, QWidget* parent) { return FontDialog(ok, QFont(), parent); }

// The exec code is not needed: after a rejection selectedColor is an invalid QColor, the same
// answer as for a dialog deleted during its loop.
QColor ColorDialog(const QColor& initial, QWidget* parent)
{
    auto* dialog = new QColorDialog(parent);
    dialog->setOptions({});
    dialog->setCurrentColor(initial);
    return Run(
        dialog, [](QColorDialog& d, int) { return d.selectedColor(); }, QColor());
}

QRgb RgbaDialog(QRgb initial, bool* ok, QWidget* parent)
{
    auto* dialog = new QColorDialog(parent);
    dialog->setOptions(QColorDialog::ShowAlphaChannel);
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop.
    dialog->setCurrentColor(QColor::fromRgba(initial));
    const QColor color = Run(
        dialog, [](QColorDialog& d, int) { return d.selectedColor(); }, QColor());
    // Validity stands for acceptance here. Without a valid colour the caller gets its own initial
    // value back unchanged, alpha included.
    if (ok) *ok = color.isValid();
    return color.isValid() ? color.rgba() : initial;
}

QString OpenFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter, QFileDialog::Options options)
{
    return RunFileDialog(FileDialog(parent, caption, dir, filter, QFileDialog::ExistingFile, options), selectedFilter,
                         FirstFile);
}

QStringList OpenFilesDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options)
{
    // ExistingFiles allows several selections, hence AllFiles as the reader; the single-file
    // getters take just the first URL.
    return RunFileDialog(FileDialog(parent, caption, dir, filter, QFileDialog::ExistingFiles, options), selectedFilter,
                         AllFiles);
}

QString SaveFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter, QFileDialog::Options options)
{
    QFileDialog* dialog = FileDialog(parent, caption, dir, filter, QFileDialog::AnyFile, options);
    // Must be set before RunFileDialog, which blocks until the dialog closes and then deletes it.
    // AnyFile lets the user name a file that does not exist yet.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return RunFileDialog(dialog, selectedFilter, FirstFile);
}

QString DirectoryDialog(QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // Qt's own choice of mode
    const QFileDialog::FileMode mode =
        options & QFileDialog::ShowDirsOnly ? QFileDialog::DirectoryOnly : QFileDialog::Directory;
#pragma GCC diagnostic pop
    // There is no name filter to choose, so the null selectedFilter skips both the preselection
    // and the write-back.
    return RunFileDialog(FileDialog(parent, caption, dir, QString(), mode, options), nullptr, FirstFile);
}

QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    // A default button outside the buttons makes Qt fall back on the older form.
    if (defaultButton && !(buttons & defaultButton))
        return QMessageBox::StandardButton(MessageBox(parent, icon, title, text, int(buttons), int(defaultButton), 0));
    // Made without buttons, since the loop below adds them one at a time and needs each returned
    // button to pick the default.
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    auto* buttonBox = box->findChild<QDialogButtonBox*>();
    // The shift visits one button bit at a time from the lowest up. With Ok (0x400) and Cancel
    // (0x400000) and no default named, Ok is added first, has the accept role and becomes the
    // default.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const uint sb = buttons & mask;
        if (!sb) continue;
        QPushButton* button = box->addButton(QMessageBox::StandardButton(sb));
        // The first accepting button is the default one unless one is named.
        if (box->defaultButton()) continue;
        if ((defaultButton == QMessageBox::NoButton && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole) ||
            (defaultButton != QMessageBox::NoButton && sb == uint(defaultButton)))
            box->setDefaultButton(button);
    }
    // An exec code of -1 answers Cancel, otherwise the clicked button is mapped to its standard
    // value. NoButton tells that the box was deleted during the loop.
    return Run(
        box,
        [](QMessageBox& b, int code) { return code == -1 ? QMessageBox::Cancel : b.standardButton(b.clickedButton()); },
        QMessageBox::NoButton);
}

// The form taking button numbers, also used by the overload above when the default is not among
// the buttons: Ok with default Cancel arrives as button0 Ok, button1 Cancel, button2 0. The exec
// code is passed on as it is, and a box deleted during its loop answers QDialog::Rejected.
int MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, int button0,
               int button1, int button2)
{
    auto* box = new QMessageBox(title, text, icon, button0, button1, button2, parent);
    return Run(
        box, [](QMessageBox&, int code) { return code; }, int(QDialog::Rejected));
}

int MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QString& button0Text, const QString& button1Text, const QString& button2Text,
               int defaultButtonNumber, int escapeButtonNumber)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    // The first button is made even without a text, as a translated OK, so the box has at least
    // one. The other two are left out when their text is empty.
    QList<QAbstractButton*> buttons{
        box->addButton(button0Text.isEmpty() ? QDialogButtonBox::tr("OK") : button0Text, QMessageBox::ActionRole)};
    if (!button1Text.isEmpty()) buttons << box->addButton(button1Text, QMessageBox::ActionRole);
    if (!button2Text.isEmpty()) buttons << box->addButton(button2Text, QMessageBox::ActionRole);
    // The numbers count the buttons really added: with button1Text empty, number 1 means the
    // button of button2Text. A number out of range, such as -1, makes value() return null, so no
    // button is named. The cast holds because addButton with a text returns a QPushButton.
    box->setDefaultButton(static_cast<QPushButton*>(buttons.value(defaultButtonNumber)));
    box->setEscapeButton(buttons.value(escapeButtonNumber));
    // Gone, none of the buttons was clicked: Qt's number for no button.
    return Run(
        box, [](QMessageBox&, int code) { return code; }, -1);
}

}  // namespace kvqt::members
