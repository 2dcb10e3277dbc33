/*
 * Asks where the archive's data lives and stores the chosen folder in the settings: a new folder
 * with a new database, an existing folder, or the shared folder of an office archive on a server.
 * The constructor builds the controls, then load() fills them from the settings and the problem
 * text. OK runs the steps of the checked option, and a refused step leaves the dialog open with
 * the settings as they were. After a successful save the dialog closes and the windows are
 * restarted on the new folder. Questions, messages, the folder picker and the restart go through
 * m_seams.
 */
#include "ui/location/DataLocationDialog.h"

#include "archive/Archive.h"
#include "archive/OfficeArchive.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "settings/Settings.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Windows.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QEventLoopLocker>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "frmLocateDatabase";
constexpr auto loadProcedure = "Form_Load";
constexpr auto okProcedure = "cmdSave_Click";
constexpr auto createFolderProcedure = "create_folder";
constexpr auto cancelProcedure = "cmdCancel_Click";
constexpr auto helpProcedure = "cmdHelp_Click";

// Hands the control back with its own type, so that it can be wrapped around a `new` expression.
template <class Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *plainLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(text, parent), name);
    // QLabel guesses the format by default, and a problem text or path that looks like markup
    // would be rendered instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *browseButton(QWidget *parent, const char *name)
{
    auto *button = named(new QPushButton(parent), name);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(DataLocationDialog::tr("Browse Location"));
    button->setAccessibleName(DataLocationDialog::tr("Browse Location"));
    // Push buttons in a dialog are auto-default, so one with the focus would take Enter from OK.
    button->setAutoDefault(false);
    return button;
}

// F4 and Alt+Down in a field open its folder picker, as they open a combo box's list.
void browseByKey(QLineEdit *field, QPushButton *browse)
{
    auto *action = new QAction(field);
    action->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)});
    // Three fields carry the same two shortcuts. Limited to the field with the focus they stay
    // unambiguous; with a window-wide context the keys would match several actions at once.
    action->setShortcutContext(Qt::WidgetShortcut);
    field->addAction(action);
    // Going through click() runs the same slot as the mouse does and does nothing while the button
    // is disabled.
    QObject::connect(action, &QAction::triggered, browse, &QPushButton::click);
}

// Location and folder name are joined with one separator, so one trailing separator goes.
// A backslash is a separator only where the platform says so.
void dropTrailingSeparator(QLineEdit *box)
{
    const QString text = box->text();
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))
        box->setText(text.chopped(1));
}

// A field of the server's in the grid, with its label as the buddy its access key goes to.
QLineEdit *serverField(QWidget *parent, const char *name, const QString &label, QGridLayout *grid, int row,
                       int column)
{
    // Takes two grid columns, the caption in `column` and the field in the next one, so callers
    // pass even columns: 0, 2, 4 and 6 fill the first row up to column 7.
    auto *field = named(new QLineEdit(parent), name);
    field->setMaxLength(DataLocationDialog::boxLength);
    // The joined name is a temporary that lives until the end of this statement, long enough for
    // plainLabel() to copy it into the object name.
    auto *caption = plainLabel(label, parent, (QByteArray(name) + "Label").constData());
    caption->setBuddy(field);
    grid->addWidget(caption, row, column);
    grid->addWidget(field, row, column + 1);
    return field;
}

} // namespace

DataLocationDialog::DataLocationDialog(Settings &settings, const Seams &seams, const QString &templatePath,
                                       const QString &problem, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_seams(seams)
    , m_templatePath(templatePath)
    , m_problem(problem)
{
    // load() writes into the fields, so they must exist first. buildControls() in turn reads
    // m_problem for the title and description, which is why the members are set before either
    // runs.
    buildControls();
    load();
}

void DataLocationDialog::buildControls()
{
    // The object name is the key the window's place is stored under.
    fixDialog(this, QStringLiteral("frmLocateDatabase"),
              tr("Tell %1 where your data folder is.").arg(QLatin1String(productName)), 11700, 7425);
    setModal(false);

    QFrame *panel = named(gradientPanel(this), "panel");

    m_titleLabel = plainLabel(QString(), panel, "titleLabel");
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_titleLabel->setFont(titleFont);
    m_descriptionLabel = plainLabel(QString(), panel, "descriptionLabel");
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_newOption = named(new QRadioButton(tr("I want to &create a new data base."), panel), "newOption");
    m_locationEdit = named(new QLineEdit(panel), "locationEdit");
    m_locationEdit->setMaxLength(boxLength);
    auto *locationLabel
        = plainLabel(tr("Create a new data folder in the following &location."), panel, "locationLabel");
    locationLabel->setBuddy(m_locationEdit);
    m_browseLocationButton = browseButton(panel, "browseLocationButton");
    m_folderNameEdit = named(new QLineEdit(panel), "folderNameEdit");
    m_folderNameEdit->setMaxLength(boxLength);
    auto *folderNameLabel = plainLabel(tr("&Folder Name"), panel, "folderNameLabel");
    folderNameLabel->setBuddy(m_folderNameEdit);
    m_existingOption
        = named(new QRadioButton(tr("I would like to &point to an existing data base."), panel), "existingOption");
    m_existingEdit = named(new QLineEdit(panel), "existingEdit");
    m_existingEdit->setAccessibleName(tr("Existing data folder"));
    m_browseExistingButton = browseButton(panel, "browseExistingButton");
    m_serverOption = named(new QRadioButton(tr("I want to use an office archive on a ser&ver."), panel),
                           "serverOption");
    auto *serverFields = new QGridLayout;
    m_hostEdit = serverField(panel, "hostEdit", tr("Hos&t"), serverFields, 0, 0);
    m_hostEdit->setToolTip(tr("The server's name or network address, as every desk reaches it"));
    m_portEdit = serverField(panel, "portEdit", tr("Po&rt"), serverFields, 0, 2);
    // A validator lets unfinished input stand, such as an empty field or a 0, so
    // joinOfficeArchive() checks the port again before using it.
    m_portEdit->setValidator(new QIntValidator(1, 65535, m_portEdit));
    m_portEdit->setPlaceholderText(tr("default"));
    // Measured from the translated placeholder with two digits to spare, so that a longer word for
    // "default" is not cut off in this narrow column.
    m_portEdit->setMinimumWidth(
        m_portEdit->fontMetrics().horizontalAdvance(m_portEdit->placeholderText() + QStringLiteral("00")));
    m_databaseEdit = serverField(panel, "databaseEdit", tr("&Database"), serverFields, 0, 4);
    m_userEdit = serverField(panel, "userEdit", tr("&User"), serverFields, 0, 6);
    m_passwordEdit = serverField(panel, "passwordEdit", tr("Pass&word"), serverFields, 1, 0);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_sharedFolderEdit = named(new QLineEdit(panel), "sharedFolderEdit");
    m_sharedFolderEdit->setMaxLength(boxLength);
    m_sharedFolderEdit->setToolTip(tr("The folder every desk reaches that holds the archive's scanned documents"));
    auto *sharedFolderLabel = plainLabel(tr("&Shared folder"), panel, "sharedFolderLabel");
    sharedFolderLabel->setBuddy(m_sharedFolderEdit);
    m_browseSharedFolderButton = browseButton(panel, "browseSharedFolderButton");
    serverFields->addWidget(sharedFolderLabel, 1, 2);
    auto *sharedFolderRow = new QHBoxLayout;
    sharedFolderRow->addWidget(m_sharedFolderEdit);
    sharedFolderRow->addWidget(m_browseSharedFolderButton);
    // Spans five columns, 3 to 7, so the folder path gets the width that port, database and user
    // share in the row above.
    serverFields->addLayout(sharedFolderRow, 1, 3, 1, 5);
    // Two rows, so that the dialog fits a small screen; a port is short, the other fields get the room.
    for (const auto &[column, stretch] : {std::pair{1, 3}, std::pair{3, 1}, std::pair{5, 3}, std::pair{7, 3}})
        serverFields->setColumnStretch(column, stretch);
    // The group is exclusive by default: checking one option unchecks the others. onOkClicked()
    // relies on this when it takes "neither server nor new" to mean the existing folder.
    auto *options = new QButtonGroup(this);
    options->addButton(m_newOption);
    options->addButton(m_existingOption);
    options->addButton(m_serverOption);

    m_helpButton = named(new QPushButton(tr("&Help"), panel), "helpButton");
    m_helpButton->setAutoDefault(false);
    m_okButton = named(new QPushButton(tr("&OK"), panel), "okButton");
    m_okButton->setDefault(true);
    m_cancelButton = named(new QPushButton(tr("Cancel"), panel), "cancelButton");
    m_cancelButton->setAutoDefault(false);

    const int indent = twips::toPixels(300);
    auto *layout = new QVBoxLayout(panel);
    // Closer than a style's default, so that three choices with their fields fit a small screen.
    layout->setSpacing(twips::toPixels(60));
    layout->addWidget(m_titleLabel);
    // The stretch of 1 gives spare height to the description, which keeps the options and their
    // fields together below it.
    layout->addWidget(m_descriptionLabel, 1);
    layout->addSpacing(twips::toPixels(120));
    layout->addWidget(m_newOption);
    auto *newFolder = new QVBoxLayout;
    newFolder->setContentsMargins(indent, 0, 0, 0);
    newFolder->addWidget(locationLabel);
    auto *locationRow = new QHBoxLayout;
    locationRow->addWidget(m_locationEdit);
    locationRow->addWidget(m_browseLocationButton);
    newFolder->addLayout(locationRow);
    newFolder->addWidget(folderNameLabel);
    newFolder->addWidget(m_folderNameEdit);
    layout->addLayout(newFolder);
    layout->addWidget(m_existingOption);
    auto *existingRow = new QHBoxLayout;
    existingRow->setContentsMargins(indent, 0, 0, 0);
    existingRow->addWidget(m_existingEdit);
    existingRow->addWidget(m_browseExistingButton);
    layout->addLayout(existingRow);
    layout->addWidget(m_serverOption);
    serverFields->setContentsMargins(indent, 0, 0, 0);
    layout->addLayout(serverFields);
    layout->addSpacing(twips::toPixels(120));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    // Each call places its second widget after its first, so the links run in order from top to
    // bottom. A control added in between needs a link on both sides, or the chain skips it.
    setTabOrder(m_newOption, m_locationEdit);
    setTabOrder(m_locationEdit, m_browseLocationButton);
    setTabOrder(m_browseLocationButton, m_folderNameEdit);
    setTabOrder(m_folderNameEdit, m_existingOption);
    setTabOrder(m_existingOption, m_existingEdit);
    setTabOrder(m_existingEdit, m_browseExistingButton);
    setTabOrder(m_browseExistingButton, m_serverOption);
    setTabOrder(m_serverOption, m_hostEdit);
    setTabOrder(m_hostEdit, m_portEdit);
    setTabOrder(m_portEdit, m_databaseEdit);
    setTabOrder(m_databaseEdit, m_userEdit);
    setTabOrder(m_userEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_sharedFolderEdit);
    setTabOrder(m_sharedFolderEdit, m_browseSharedFolderButton);
    setTabOrder(m_browseSharedFolderButton, m_helpButton);
    setTabOrder(m_helpButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_browseLocationButton, &QPushButton::clicked, this, &DataLocationDialog::onBrowseLocationClicked);
    connect(m_browseExistingButton, &QPushButton::clicked, this, &DataLocationDialog::onBrowseExistingClicked);
    connect(m_browseSharedFolderButton, &QPushButton::clicked, this, &DataLocationDialog::onBrowseSharedFolderClicked);
    connect(m_okButton, &QPushButton::clicked, this, &DataLocationDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &DataLocationDialog::onCancelClicked);
    connect(m_helpButton, &QPushButton::clicked, this, &DataLocationDialog::onHelpClicked);
    browseByKey(m_locationEdit, m_browseLocationButton);
    browseByKey(m_existingEdit, m_browseExistingButton);
    browseByKey(m_sharedFolderEdit, m_browseSharedFolderButton);

    // Sized with its texts in place, so that the description gets the lines it needs.
    m_descriptionLabel->setText(explanatoryText());
    m_titleLabel->setText(m_problem.isEmpty() ? tr("Database Location") : tr("ERROR opening database file"));
    // As wide as a line of so many characters of its font, so that a larger font wraps the
    // description into no more lines.
    resize(std::max(width(), fontMetrics().averageCharWidth() * 110), height());
    fitDialog(this);
}

QString DataLocationDialog::explanatoryText() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString name = QLatin1String(productName);
    const QStringList paragraphs{
        tr("The %1 database file and all scanned documents are stored in a single folder.").arg(name),
        tr("In order to continue, you need to point %1 to that folder. ").arg(name),
        tr("If this is the first time you are installing %1 then you will need to select option 1 and create a new "
           "data folder. ")
            .arg(name),
        tr("If this is NOT your first installation and you already have a database file, then you need to select "
           "option 2 and point %1 to the correct location. ")
            .arg(name),
        tr("If your office shares one archive on a database server, then select option 3.")};
    // The leading line break sets the text off from the title, and the doubled one between
    // paragraphs leaves an empty line. When there is a problem it comes first, ahead of the
    // general explanation, and the closing note about sub folders is left out.
    const QString text = crlf + paragraphs.join(crlf + crlf);
    if (m_problem.isEmpty())
        return text + crlf + crlf
            + tr("PLEASE NOTE! %1 will create sub folders to group all your scanned documents.").arg(name);
    return m_problem + crlf + crlf + text;
}

// Picks the option the person most likely needs. New is the starting point; a problem with the
// database or a data folder already in the settings switches to the existing one. The server
// option is not preselected, and its fields are not filled here.
void DataLocationDialog::load()
{
    handler(module, loadProcedure, [&] {
        restorePosition(this, m_settings);
        m_locationEdit->clear();
        m_folderNameEdit->clear();
        m_existingEdit->clear();
        // Checked first, so that the two conditions below can override it; the group then unchecks
        // this one.
        m_newOption->setChecked(true);
        if (!m_problem.isEmpty())
            m_existingOption->setChecked(true);
        m_existingEdit->setText(m_settings.dataFolder());
        if (!m_existingEdit->text().isEmpty())
            m_existingOption->setChecked(true);
        (m_existingOption->isChecked() ? m_existingOption : m_newOption)->setFocus();
    });
}

// Returns the picked folder, or an empty string when nothing was picked or the picker failed. A
// failure is reported here, so callers just leave their field alone on an empty result and what
// was typed is kept.
QString DataLocationDialog::browse(const QString &title)
{
    try {
        return m_seams.folderPicker.pickFolder(this, title);
    } catch (const Failure &f) {
        m_seams.messages.error(this, tr("Error %1 %2").arg(QString::number(f.number()), f.description()));
    }
    return {};
}

void DataLocationDialog::onBrowseLocationClicked()
{
    const QString path = browse(tr("Choose where to make the data folder"));
    if (path.isEmpty())
        return;
    m_locationEdit->setText(path);
    // The new folder still needs a name, so the focus moves on to that field.
    m_folderNameEdit->setFocus();
}

void DataLocationDialog::onBrowseExistingClicked()
{
    const QString path = browse(tr("Choose the data folder"));
    if (!path.isEmpty())
        m_existingEdit->setText(path);
}

void DataLocationDialog::onBrowseSharedFolderClicked()
{
    const QString path = browse(tr("Choose the shared folder of the office archive"));
    if (!path.isEmpty())
        m_sharedFolderEdit->setText(path);
}

// Each option works out `folder` in its own way, and the shared tail stores it. A return before
// the tail leaves the settings untouched and the dialog open for another try. The returns leave
// the lambda passed to handler(), which is the whole body of the slot.
void DataLocationDialog::onOkClicked()
{
    handler(module, okProcedure, [&] {
        QString folder;
        if (m_serverOption->isChecked()) {
            // joinOfficeArchive() does the checking, the empty folder included, and has told the
            // person or moved the focus when it returns false.
            folder = m_sharedFolderEdit->text();
            if (!joinOfficeArchive(folder))
                return;
        } else if (!m_newOption->isChecked()) {
            folder = m_existingEdit->text();
        } else {
            if (m_locationEdit->text().isEmpty()) {
                m_seams.messages.error(this, tr("Please enter or select a valid location"));
                m_locationEdit->setFocus();
                return;
            }
            if (m_folderNameEdit->text().isEmpty()) {
                m_seams.messages.error(this, tr("Please enter a valid folder name"));
                m_folderNameEdit->setFocus();
                return;
            }
            // The separators are cut in the fields themselves, because createFolder() reads them
            // again. Cutting them in a local copy would let its path differ from the one joined
            // below.
            dropTrailingSeparator(m_locationEdit);
            dropTrailingSeparator(m_folderNameEdit);
            bool created = false;
            // createFolder() can fail in two ways: it returns false after a message, or it throws
            // a Failure. Both leave `created` false, so one test below covers them.
            try {
                created = createFolder();
            } catch (const Failure &) {
                // Already reported; a folder name the file system refuses is the user's to correct.
            }
            if (!created)
                return;
            // Must be built exactly as in createFolder(), since the database goes into the folder
            // just made: "/home/scans" and "office" give "/home/scans/office".
            folder = m_locationEdit->text() + QDir::separator() + m_folderNameEdit->text();
            if (!createDatabase(folder))
                return;
        }
        // Read before the new value is set, since save() works on the changed settings and a
        // failure has to bring the old folder back.
        const QString previous = m_settings.dataFolder();
        m_settings.setDataFolder(folder);
        QString error;
        if (!m_settings.save(&error)) {
            // Not on disk, so not in force either: the next start would not find it.
            m_settings.setDataFolder(previous);
            m_seams.messages.error(this, error);
            return;
        }
        // This is the only window: the program must not end between its closing and the next window.
        const QEventLoopLocker keepRunning;
        // keepRunning lives to the end of the lambda, so it covers both calls. The settings are
        // saved by now, and the restart can read the new folder from them.
        accept();
        m_seams.windows.restart();
    });
}

// Makes the folder named by the location and folder name fields and returns whether it now exists
// as a new, empty one. A missing location or a folder that is already there gets a plain message
// and false. A refusal by the file system goes through fail() with an error number, inside
// guarded().
bool DataLocationDialog::createFolder()
{
    return guarded(module, createFolderProcedure, [&] {
        const QString location = m_locationEdit->text();
        if (!QFileInfo(location).isDir()) {
            m_seams.messages.error(this, tr("Cannot find the following location: %1").arg(location));
            return false;
        }
        const QString folder = location + QDir::separator() + m_folderNameEdit->text();
        const QFileInfo target(folder);
        // An existing folder is refused even when it is empty, so createDatabase() can remove the
        // folder after a failure knowing it was made by this dialog.
        if (target.isDir()) {
            m_seams.messages.error(this, tr("Folder already exists. Please choose another location or folder name."));
            return false;
        }
        // mkdir() makes one level and does not say why it failed, so the reason is worked out
        // afterwards, the most specific first. A plain file called "office" passes the folder test
        // above and ends at 58. A name such as "a/b" without a folder "a" in the location ends at
        // 76. What remains is reported as an access error. The tests rely on fail() not returning.
        if (!QDir().mkdir(folder)) {
            if (target.exists())
                fail(58, tr("File already exists"), QLatin1String(createFolderProcedure));
            if (!target.dir().exists())
                fail(76, tr("Path not found"), QLatin1String(createFolderProcedure));
            fail(75, tr("Path/File access error"), QLatin1String(createFolderProcedure));
        }
        return true;
    });
}

bool DataLocationDialog::createDatabase(const QString &folder)
{
    const Outcome<void> made = Archive::create(folder, m_templatePath);
    if (made)
        return true;
    // The folder was made for this database only: gone again, the same name can be tried again.
    QDir().rmdir(folder);
    m_seams.messages.error(this, made.problem().message);
    return false;
}

// Checks the server fields, then has OfficeArchive::join() connect the shared folder with the
// database on the server. It returns true when the folder can be stored as the data folder. On
// false the person has seen a message or declined a question, and the focus goes to the field to
// correct where one is known.
bool DataLocationDialog::joinOfficeArchive(const QString &folder)
{
    // Returns false itself, so that a check can report, move the focus and leave in one statement.
    const auto refuse = [this](const QString &message, QLineEdit *field) {
        m_seams.messages.error(this, message);
        field->setFocus();
        return false;
    };
    if (m_databaseEdit->text().trimmed().isEmpty())
        return refuse(tr("Please enter the name of the database on the server"), m_databaseEdit);
    if (folder.isEmpty())
        return refuse(tr("Please enter or select the shared folder of the office archive"), m_sharedFolderEdit);
    // A port of -1 means none was entered, the case the message below calls the server's default.
    // The other parts are passed as typed, and fromParts() decides whether they make an address.
    ServerAddress::Parts parts{m_hostEdit->text(), -1, m_databaseEdit->text(), m_userEdit->text()};
    if (!m_portEdit->text().isEmpty()) {
        if (!m_portEdit->hasAcceptableInput())
            return refuse(tr("Please enter a port from 1 to 65535, or none for the server's default"), m_portEdit);
        parts.port = m_portEdit->text().toInt();
    }
    QString error;
    const std::optional<ServerAddress> server = ServerAddress::fromParts(parts, &error);
    // The error does not say which part was refused, so the focus goes to the first of the server
    // fields.
    if (!server)
        return refuse(error, m_hostEdit);
    // The field to correct after a No.
    QLineEdit *declinedField = m_hostEdit;
    // Called by join() when it needs a decision. It notes the field belonging to the question
    // before asking, so after several questions declinedField matches the last one, which is the
    // one declined. It captures locals by reference, `server` among them, so it must not be kept
    // beyond this method.
    const auto confirm = [&](OfficeArchive::Question question, const QString &detail) {
        declinedField = question == OfficeArchive::Question::ThisComputerOnly ? m_hostEdit
            : question == OfficeArchive::Question::MakeArchive                ? m_databaseEdit
                                                                              : m_sharedFolderEdit;
        // The wait cursor is not the answer's.
        QGuiApplication::restoreOverrideCursor();
        // Override cursors form a stack. The one set around join() is popped for the question and
        // pushed again when the answer is in, even if ask() throws, so the outer guard still finds
        // one to pop.
        const auto waitAgain = qScopeGuard([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
        return m_seams.messages.ask(this, QLatin1String(productName), questionText(question, *server, folder, detail));
    };
    // Stays Other unless join() names a cause. In that case the message is shown and the focus is
    // left where it was.
    ConnectionCheck::Fault fault = ConnectionCheck::Fault::Other;
    // The lambda limits the wait cursor to the join: its guard has run before a result is looked
    // at, so the error message below appears with the normal cursor.
    const Outcome<OfficeArchive::Joined> joined = [&] {
        // A server that does not answer takes its connect timeout.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        return OfficeArchive::join(folder, *server, m_passwordEdit->text(), confirm, &fault);
    }();
    if (!joined) {
        m_seams.messages.error(this, joined.problem().message);
        if (fault == ConnectionCheck::Fault::Password)
            m_passwordEdit->setFocus();
        else if (fault == ConnectionCheck::Fault::Database)
            m_databaseEdit->setFocus();
        else if (fault == ConnectionCheck::Fault::User)
            m_userEdit->setFocus();
        return false;
    }
    // Declining is a result, not a problem, so it gets no message. The person has just answered
    // and is taken to the field the question was about.
    if (*joined == OfficeArchive::Joined::Declined) {
        declinedField->setFocus();
        return false;
    }
    return true;
}

// Words the question that join() raises. `detail` is used for PointHere, where it names the
// archive the shared folder belongs to now. The switch has no default, so a compiler can warn
// about a new question without a text.
QString DataLocationDialog::questionText(OfficeArchive::Question question, const ServerAddress &server,
                                         const QString &folder, const QString &detail) const
{
    const QString crlf = QStringLiteral("\r\n");
    switch (question) {
    case OfficeArchive::Question::ThisComputerOnly:
        return tr("The address of %1 reaches the server from this computer only: every other desk that opens the "
                  "shared folder would connect to its own computer. Other desks need the server's name or network "
                  "address.")
            .arg(server.shown())
            + crlf + crlf + tr("Write this address into the shared folder all the same?");
    case OfficeArchive::Question::MakeArchive:
        return tr("The database %1 is empty. Make a new office archive there?").arg(server.shown());
    // The three values go into one arg() call, which fills the places in a single pass. With
    // chained calls a folder named "Scans %2" would have its "%2" replaced by the next value.
    case OfficeArchive::Question::PointHere:
        return tr("The shared folder \"%1\" belongs to the office archive %2. The database %3 holds an office "
                  "archive as well.")
                   .arg(QDir::toNativeSeparators(folder), detail, server.shown())
            + crlf + crlf + tr("Point the shared folder at %1 instead?").arg(server.shown());
    }
    return {};
}

void DataLocationDialog::onCancelClicked()
{
    // The base class is named on purpose: a plain reject() would call the override below, which
    // calls this slot again without end.
    handler(module, cancelProcedure, [&] { QDialog::reject(); });
}

// Escape and the window's close button come in here, not through the Cancel button. Sending them
// on to the slot gives them the same handling and error label.
void DataLocationDialog::reject()
{
    onCancelClicked();
}

void DataLocationDialog::onHelpClicked()
{
    // The settings turn the path into the full address, and the dialog stays open while the page
    // is shown.
    handler(module, helpProcedure,
            [&] { m_seams.desktop.openUrl(m_settings.webPage(QStringLiteral("/help/index.html"))); });
}

} // namespace filora
