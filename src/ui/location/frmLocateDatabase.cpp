/*
 * Asks for the data folder, new or existing, and records it in the Program object that program()
 * returns. That shared object also supplies the error text, the preferences, the messages and the
 * folder picker, so it must be ready before the dialog is made. The constructor builds the
 * controls, then Form_Load() fills them and selects an option. cmdSave_Click() makes a new folder
 * with create_folder() and puts a database in it with copyTemplate(), or takes the existing path.
 * It then stores the path as data_folder and as the dblocation preference, closes the dialog and
 * calls runMain().
 */
#include "ui/location/frmLocateDatabase.h"

#include "core/Failure.h"
#include "core/Guard.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/Twips.h"
#include "ui/common/Windows.h"

#include <QButtonGroup>
#include <QDir>
#include <QEventLoopLocker>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace filora {

namespace {

constexpr auto module = "frmLocateDatabase";
// Limits the two fields for a new folder; the path of an existing one is not limited by it.
constexpr int boxLength = 200;

// Returns the pointer it was given, still of the exact control type, so naming fits into the line
// that creates the control.
template <class Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *plainLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(text, parent), name);
    // Keeps text that comes from outside, such as db_error_text, from being read as rich text when
    // it looks like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *browseButton(QWidget *parent, const char *name)
{
    auto *button = named(new QPushButton(parent), name);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(QStringLiteral("Browse Location"));
    // With an icon and no caption, this is the text that assistive tools read out.
    button->setAccessibleName(QStringLiteral("Browse Location"));
    // Keeps Enter for the OK button; an auto-default button with the focus would take the key for
    // itself.
    button->setAutoDefault(false);
    return button;
}

// Location and folder name are joined with one separator, so one trailing separator goes.
// A backslash is a separator only where the platform says so.
void dropTrailingSeparator(QLineEdit *box)
{
    const QString text = box->text();
    // A location of "/srv/" becomes "/srv" and a folder name of "Docs/" becomes "Docs", so the
    // joined path is "/srv/Docs" and not "/srv//Docs/". Just one character is taken off.
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))
        box->setText(text.chopped(1));
}

// Puts the template into the folder under the name db.mdb. The folder must exist already. Trouble
// is thrown as a Failure, not returned, so the caller goes on only after a finished copy.
void copyTemplate(const QString &folder)
{
    const QString source = program().templateDatabase();
    const QString target = QDir(folder).filePath(QStringLiteral("db.mdb"));
    // Checked ahead of the copy so that a missing template is reported as 53; the copy itself just
    // says yes or no.
    if (!QFileInfo(source).isFile())
        fail(53, QStringLiteral("File not found"), QStringLiteral("cmdSave_Click"));
    // QFile::copy() does not overwrite, so a db.mdb that is already in the folder also ends here
    // and is left untouched.
    if (!QFile::copy(source, target))
        fail(75, QStringLiteral("Path/File access error"), QStringLiteral("cmdSave_Click"));
    // An installed template is read-only; the user's database must not be.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

frmLocateDatabase::frmLocateDatabase(QWidget *parent)
    : QDialog(parent)
{
    // Comes first because Form_Load() writes to the controls made here.
    buildControls();
    Form_Load();
}

void frmLocateDatabase::buildControls()
{
    fixDialog(this, QStringLiteral("frmLocateDatabase"),
              QStringLiteral("Tell ") + program().product_name + QStringLiteral(" where your data folder is."), 9585,
              7425);
    setModal(false);

    QFrame *pic1 = named(gradientPanel(this), "pic1");

    pic1Title = plainLabel(QString(), pic1, "pic1Title");
    QFont titleFont = pic1Title->font();
    titleFont.setBold(true);
    // Scales the label's own size, so 10 points become 12 and a larger font grows in step.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    pic1Title->setFont(titleFont);
    pic1Description = plainLabel(QString(), pic1, "pic1Description");
    pic1Description->setWordWrap(true);
    pic1Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    opt1 = named(new QRadioButton(QStringLiteral("I want to &create a new data base."), pic1), "opt1");
    txtLocation = named(new QLineEdit(pic1), "txtLocation");
    txtLocation->setMaxLength(boxLength);
    auto *OsenXPLabel1 = plainLabel(QStringLiteral("Create a new data folder in the following &location."), pic1,
                                    "OsenXPLabel1");
    // Ties the caption's Alt+L to the field, as the label itself cannot be typed into.
    OsenXPLabel1->setBuddy(txtLocation);
    cmdBrowse1 = browseButton(pic1, "cmdBrowse1");
    txtFolder = named(new QLineEdit(pic1), "txtFolder");
    txtFolder->setMaxLength(boxLength);
    auto *OsenXPLabel8 = plainLabel(QStringLiteral("&Folder Name"), pic1, "OsenXPLabel8");
    OsenXPLabel8->setBuddy(txtFolder);
    opt2 = named(new QRadioButton(QStringLiteral("I would like to &point to an existing data base."), pic1), "opt2");
    // Left without setMaxLength(), which would cut a longer stored path when Form_Load() fills the
    // field.
    txtLocation2 = named(new QLineEdit(pic1), "txtLocation2");
    cmdBrowse2 = browseButton(pic1, "cmdBrowse2");
    // The group keeps exactly one option selected once one has been checked, so testing a single
    // button is enough to know the choice.
    auto *options = new QButtonGroup(this);
    options->addButton(opt1);
    options->addButton(opt2);

    cmdHelp = named(new QPushButton(QStringLiteral("&Help"), pic1), "cmdHelp");
    cmdHelp->setAutoDefault(false);
    cmdSave = named(new QPushButton(QStringLiteral("OK"), pic1), "cmdSave");
    // Makes Enter in a text field act as OK.
    cmdSave->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), pic1), "cmdCancel");
    cmdCancel->setAutoDefault(false);

    // 300 twips are 15 points, at 20 twips to the point. Both sets of fields use this indent, to
    // stand visibly under their option.
    const int indent = twips::toPixels(300);
    auto *layout = new QVBoxLayout(pic1);
    layout->addWidget(pic1Title);
    // The description is the one item with a stretch factor, so extra height goes to it and does
    // not spread the fields apart.
    layout->addWidget(pic1Description, 1);
    layout->addSpacing(twips::toPixels(120));
    layout->addWidget(opt1);
    auto *newFolder = new QVBoxLayout;
    newFolder->setContentsMargins(indent, 0, 0, 0);
    newFolder->addWidget(OsenXPLabel1);
    auto *locationRow = new QHBoxLayout;
    locationRow->addWidget(txtLocation);
    locationRow->addWidget(cmdBrowse1);
    newFolder->addLayout(locationRow);
    newFolder->addWidget(OsenXPLabel8);
    newFolder->addWidget(txtFolder);
    layout->addLayout(newFolder);
    layout->addWidget(opt2);
    auto *existingRow = new QHBoxLayout;
    existingRow->setContentsMargins(indent, 0, 0, 0);
    existingRow->addWidget(txtLocation2);
    existingRow->addWidget(cmdBrowse2);
    layout->addLayout(existingRow);
    layout->addSpacing(twips::toPixels(120));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    // Lets the panel fill the dialog to its edges.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pic1);

    // The links are set from first to last, as each call places its second widget behind its
    // first. Adding a control means splitting a link here in two.
    setTabOrder(opt1, txtLocation);
    setTabOrder(txtLocation, cmdBrowse1);
    setTabOrder(cmdBrowse1, txtFolder);
    setTabOrder(txtFolder, opt2);
    setTabOrder(opt2, txtLocation2);
    setTabOrder(txtLocation2, cmdBrowse2);
    setTabOrder(cmdBrowse2, cmdHelp);
    setTabOrder(cmdHelp, cmdSave);
    setTabOrder(cmdSave, cmdCancel);

    connect(cmdBrowse1, &QPushButton::clicked, this, &frmLocateDatabase::cmdBrowse1_Click);
    connect(cmdBrowse2, &QPushButton::clicked, this, &frmLocateDatabase::cmdBrowse2_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmLocateDatabase::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLocateDatabase::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmLocateDatabase::cmdHelp_Click);
}

// The text opens with the database error, if there is one, and otherwise ends with the note about
// sub folders. It speaks of option 1 and option 2, so it holds only while opt1 stands above opt2.
QString frmLocateDatabase::explanatoryText() const
{
    const Program &p = program();
    const QString crlf = QStringLiteral("\r\n");
    const QString &name = p.product_name;
    QString text = crlf + QStringLiteral("The ") + name
        + QStringLiteral(" database file and all scanned documents are stored in a single folder.") + crlf + crlf
        + QStringLiteral("In order to continue, you need to point ") + name + QStringLiteral(" to that folder. ")
        + crlf + crlf + QStringLiteral("If this is the first time you are installing ") + name
        + QStringLiteral(" then you will need to select option 1 and create a new data folder. ") + crlf + crlf
        + QStringLiteral("If this is NOT your first installation and you already have a database file, then you need "
                         "to select option 2 and point ")
        + name + QStringLiteral(" to the correct location. ");
    if (p.db_error_text.isEmpty())
        return text + crlf + crlf + QStringLiteral("PLEASE NOTE! ") + name
            + QStringLiteral(" will create sub folders to group all your scanned documents.");
    return p.db_error_text + crlf + crlf + text;
}

void frmLocateDatabase::Form_Load()
{
    handler(module, "Form_Load", [&] {
        Program &p = program();
        GetScreenPosition(this, false);
        txtLocation->clear();
        txtFolder->clear();
        txtLocation2->clear();
        // The error text is read here once, for both description and title; a later change of
        // db_error_text does not reach a dialog that is already made.
        pic1Description->setText(explanatoryText());
        pic1Title->setText(p.db_error_text.isEmpty() ? QStringLiteral("Database Location")
                                                     : QStringLiteral("ERROR opening database file"));
        // Starts from opt1 and moves to opt2 for either of two reasons: an error text, or a stored
        // path. With both empty, opt1 stays selected and gets the focus.
        opt1->setChecked(true);
        if (!p.db_error_text.isEmpty())
            opt2->setChecked(true);
        // Filled in after an error as well, so the person sees the path that was stored and can
        // correct it.
        txtLocation2->setText(p.prefs.root().findOrAddChild(QStringLiteral("dblocation")).text());
        if (!txtLocation2->text().isEmpty())
            opt2->setChecked(true);
        (opt2->isChecked() ? opt2 : opt1)->setFocus();
    });
}

// Gives an empty string both for no choice and for a failed picker, whose message is shown here.
// The click slots have no handler() around them, so a Failure must not get past this point.
QString frmLocateDatabase::browse()
{
    try {
        // On Windows the conversion turns a root of "C:/" into "C:\"; on Unix "/" stays the same.
        return program().folderPicker->pickFolder(this, QDir::toNativeSeparators(QDir::rootPath()));
    } catch (const Failure &f) {
        program().messages->error(this, QStringLiteral("Error ") + QString::number(f.number()) + QLatin1Char(' ')
                                            + f.description());
    }
    return {};
}

void frmLocateDatabase::cmdBrowse1_Click()
{
    const QString path = browse();
    if (path.isEmpty())
        return;
    txtLocation->setText(path);
    // The new folder still needs a name, so typing can go on there at once.
    txtFolder->setFocus();
}

void frmLocateDatabase::cmdBrowse2_Click()
{
    const QString path = browse();
    // Without a choice the path already in the field is kept.
    if (!path.isEmpty())
        txtLocation2->setText(path);
}

void frmLocateDatabase::cmdSave_Click()
{
    handler(module, "cmdSave_Click", [&] {
        Program &p = program();
        // For an existing folder the typed path is taken directly, with no folder made and no
        // template copied.
        if (!opt1->isChecked()) {
            p.data_folder = txtLocation2->text();
        } else {
            if (txtLocation->text().isEmpty()) {
                p.messages->error(this, QStringLiteral("Please enter or select a valid location"));
                txtLocation->setFocus();
                // Ends the lambda and so the whole click: nothing is stored and the dialog stays
                // open.
                return;
            }
            if (txtFolder->text().isEmpty()) {
                p.messages->error(this, QStringLiteral("Please enter a valid folder name"));
                txtFolder->setFocus();
                return;
            }
            // Changes the fields themselves, because create_folder() reads its path from them and
            // it has to be the same path that is put together below.
            dropTrailingSeparator(txtLocation);
            dropTrailingSeparator(txtFolder);
            bool created = false;
            try {
                created = create_folder();
            } catch (const Failure &) {
                // Already reported; a folder name the file system refuses is the user's to correct.
            }
            if (!created)
                return;
            // Built just as in create_folder(), so that the template lands in the folder made a
            // moment ago.
            p.data_folder = txtLocation->text() + QDir::separator() + txtFolder->text();
            copyTemplate(p.data_folder);
        }
        // The same path goes to two places: data_folder for the running program, and dblocation,
        // from which Form_Load() fills its field. Both are set before runMain().
        p.prefs.root().setChildText(QStringLiteral("dblocation"), p.data_folder);
        save_localXML();
        // This is the only window: the program must not end between its closing and Main's next window.
        const QEventLoopLocker keepRunning;
        // This window closes first and then runMain() is called; the locker lasts until the lambda
        // ends, so it spans both.
        accept();
        p.windows->runMain();
    });
}

// Shows a message and returns false for what the person can see and correct, a missing location or
// a folder that exists; throws a Failure when the file system refuses. Both leave cmdSave_Click()
// with created still false.
bool frmLocateDatabase::create_folder()
{
    return guarded(module, "create_folder", [&] {
        Program &p = program();
        const QString location = txtLocation->text();
        // Needed because mkdir() does not make missing parents.
        if (!QFileInfo(location).isDir()) {
            p.messages->error(this, QStringLiteral("Cannot find the following location: ") + location);
            return false;
        }
        const QString folder = location + QDir::separator() + txtFolder->text();
        const QFileInfo target(folder);
        if (target.isDir()) {
            p.messages->error(this,
                              QStringLiteral("Folder already exists. Please choose another location or folder name."));
            return false;
        }
        // The reason is found after the fact. Folders were excluded above, so a target that exists
        // is a file and gives 58. A missing parent gives 76, for example a name of "a/b" when the
        // location has no "a". What remains gives 75.
        if (!QDir().mkdir(folder)) {
            if (target.exists())
                fail(58, QStringLiteral("File already exists"), QStringLiteral("create_folder"));
            if (!target.dir().exists())
                fail(76, QStringLiteral("Path not found"), QStringLiteral("create_folder"));
            fail(75, QStringLiteral("Path/File access error"), QStringLiteral("create_folder"));
        }
        return true;
    });
}

void frmLocateDatabase::cmdCancel_Click()
{
    // Calls the base class by name; reject() alone would come back here through the override and
    // never end.
    handler(module, "cmdCancel_Click", [&] { QDialog::reject(); });
}

void frmLocateDatabase::reject()
{
    // Escape and the close button of the window arrive at reject(), and so end up in the same code
    // as the Cancel button.
    cmdCancel_Click();
}

void frmLocateDatabase::cmdHelp_Click()
{
    // Does not touch the fields or close the dialog, so the entries are still there after reading
    // the help.
    handler(module, "cmdHelp_Click", [&] {
        Program &p = program();
        p.desktop->openUrl(p.webPage(QStringLiteral("/help/index.html")));
    });
}

} // namespace filora
