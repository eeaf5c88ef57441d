#include "platform/ui/qt_prompter.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include "platform/paths/paths.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/typeahead.h"
#include "platform/process/process.h"
#include "platform/ui/units.h"

namespace orv::ui {

namespace {

const char* const DialogProperty = PrompterDialogProperty;

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// The box shows CR LF, a lone CR and a lone LF as one line break each.
QString displayText(std::string_view text)
{
    QString t = qs(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QMessageBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

void markAsOurs(QWidget* dialog, const char* objectName)
{
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setProperty(DialogProperty, true);
}

// A Windows wildcard pattern as a Qt one: "*.*" matches every file and
// letters match either case ("*.jpg" -> "*.[jJ][pP][gG]").
QString qtPattern(std::string_view pattern)
{
    if (pattern == "*.*" || pattern == "*")
        return QStringLiteral("*");
    QString out;
    for (const QChar c : qs(pattern)) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c.unicode() < 128 && lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

}  // namespace

QWidget* dialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString userFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString shownTitle(std::string_view title)
{
    if (!title.empty())
        return qs(title);
    const std::string program = programTitle();
    if (!program.empty())
        return qs(program);
    return QGuiApplication::applicationDisplayName();
}

QStringList qtNameFilters(std::string_view filter)
{
    QStringList out;
    for (const FilterEntry& e : parseFilter(filter)) {
        QStringList patterns;
        for (const auto& p : e.patterns)
            patterns << qtPattern(p);
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString description = qs(e.description).trimmed();
        out << (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + QLatin1Char('(') +
                   patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (out.isEmpty())
        out << QStringLiteral("(*)");
    return out;
}

namespace {

// What the dialog shows of a name filter when it hides the patterns: the
// text before the last "(...)", with runs of blanks made single.
QString shownPart(const QString& nameFilter)
{
    const QString f = nameFilter.trimmed();
    if (!f.endsWith(QLatin1Char(')')))
        return f.simplified();
    const auto open = f.lastIndexOf(QLatin1Char('('));
    return open < 0 ? f.simplified() : f.left(open).simplified();
}

}  // namespace

int filterIndexOf(const QStringList& nameFilters, const QString& selected)
{
    if (const auto i = nameFilters.indexOf(selected); i >= 0)
        return static_cast<int>(i) + 1;
    for (qsizetype i = 0; i < nameFilters.size(); ++i)
        if (shownPart(nameFilters[i]) == selected)
            return static_cast<int>(i) + 1;
    return 1;
}

// ---- QtPrompter ------------------------------------------------------------

QtPrompter::QtPrompter() = default;
QtPrompter::~QtPrompter() = default;

void QtPrompter::setLauncher(Launcher launcher)
{
    launcher_ = std::move(launcher);
}

Answer QtPrompter::message(const MessageRequest& request)
{
    QMessageBox box(dialogOwner());
    markAsOurs(&box, "msgBox");
    box.setWindowTitle(shownTitle(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(request.text));
    box.setIcon(messageIcon(request.icon));
    // A box sized to its text alone cuts a longer title short in the title
    // bar: it is at least as wide as its title (in a bold face, as title bars
    // draw it) and the title bar's buttons, within half the screen.
    {
        QFont bold = box.font();
        bold.setBold(true);
        // The title bar shows the program's name after the title, as Qt
        // adds it on this platform.
        QString shown = box.windowTitle();
        const QString program = QGuiApplication::applicationDisplayName();
        if (!program.isEmpty() && !shown.endsWith(program))
            shown += (shown.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
        const int wanted = QFontMetrics(bold).horizontalAdvance(shown) + 140;
        const QScreen* screen = box.screen();
        const int cap = screen ? screen->availableGeometry().width() / 2 : 640;
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(std::min(wanted, cap), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }

    const auto answers = buttonAnswers(request.buttons);
    std::vector<std::pair<QAbstractButton*, Answer>> buttons;
    for (Answer a : answers) {
        QPushButton* b = box.addButton(standardButton(a));
        b->setObjectName(QStringLiteral("btn") + qs(answerName(a)));
        buttons.emplace_back(b, a);
    }
    const Answer preferred = defaultAnswer(request);
    for (const auto& [b, a] : buttons)
        if (a == preferred)
            box.setDefaultButton(static_cast<QPushButton*>(b));
    // Escape answers Cancel where there is one; an OK box closes with OK.
    if (answers.size() == 1)
        box.setEscapeButton(buttons.front().first);

    // Keys typed before the box was on the screen answer nothing.
    TypeAheadGuard typedAhead(box);
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, a] : buttons)
        if (b == clicked)
            return a;
    for (Answer a : answers)
        if (a == Answer::Cancel)
            return a;
    return preferred;
}

InputResult QtPrompter::input(const InputRequest& request)
{
    QInputDialog dialog(dialogOwner());
    markAsOurs(&dialog, "inputBox");
    dialog.setWindowTitle(shownTitle(request.title));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(displayText(request.prompt));
    dialog.setTextValue(qs(request.defaultText));
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    if (dialog.exec() != QDialog::Accepted)
        return {{}, true};
    return {utf8(dialog.textValue()), false};
}

std::optional<FileResult> QtPrompter::file(const FileRequest& request)
{
    QFileDialog dialog(dialogOwner());
    markAsOurs(&dialog, "fileDialog");
    // The program's own dialog, the same on every desktop: it honours the
    // filter rules below and tests can drive it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);

    switch (request.kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & fd::OverwritePrompt) == 0);
        break;
    case FileDialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.title.empty())
        dialog.setWindowTitle(qs(request.title));

    // A start folder or file that cannot be resolved is simply not used.
    // Without one the dialog starts where the last one ended, else in the
    // user's documents folder (or home): never in the folder the program
    // was started from, which is its build or program folder.
    dialog.setDirectory(lastFolder_.isEmpty() ? userFolder() : lastFolder_);
    if (!request.initialDir.empty()) {
        try {
            dialog.setDirectory(qs(paths::toNative(request.initialDir)));
        } catch (const paths::PathError&) {
        }
    }
    if (!request.fileName.empty()) {
        if (paths::hasDriveLetter(request.fileName)) {
            try {
                dialog.selectFile(qs(paths::toNative(request.fileName)));
            } catch (const paths::PathError&) {
            }
        } else {
            dialog.selectFile(qs(request.fileName));
        }
    }

    QStringList filters;
    if (request.kind != FileDialogKind::Folder) {
        filters = qtNameFilters(request.filter);
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;

    const QString native = QDir::cleanPath(chosen.front());
    lastFolder_ = dialog.directory().absolutePath();
    FileResult result;
    result.fullPath = paths::fromNative(utf8(native));
    result.fileTitle = paths::fileName(result.fullPath);
    result.filterIndex = filters.isEmpty() ? request.filterIndex : filterIndexOf(filters, dialog.selectedNameFilter());
    return result;
}

std::optional<std::int32_t> QtPrompter::colour(const ColourRequest& request)
{
    QColorDialog dialog(dialogOwner());
    markAsOurs(&dialog, "colourDialog");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(colorFromBgr(request.initial.value_or(lastColour_)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    lastColour_ = bgrFromColor(dialog.selectedColor());
    return lastColour_;
}

void QtPrompter::help(const HelpRequest& request)
{
    showHelpPage(request);
}

bool QtPrompter::launch(const LaunchRequest& request)
{
    if (launcher_)
        return launcher_(request);
    return process::startProgram(request.program, request.arguments).ok;
}

void QtPrompter::endProgram(int exitCode)
{
    // Hidden, not closed: ending the program runs none of the windows' own
    // close handlers (no "save changes?" questions).
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
    else
        std::exit(exitCode);
}

}  // namespace orv::ui
