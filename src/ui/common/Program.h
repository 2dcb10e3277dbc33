#pragma once

#include "settings/PreferencesFile.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace filora {

class Desktop;
class FolderPicker;
class Messages;
class Windows;

// The program-wide state: one instance per process, reached through program().
class Program
{
public:
    QString product_name = QStringLiteral("Filora");
    QString app_data_folder;
    QString data_folder;
    QString db_error_text;
    qint32 scan_to_edit = -1;
    PreferencesFile prefs;
    // The open database; replaced by each run of the start-up sequence.
    std::unique_ptr<Database> db;
    // The popup menu being built or shown.
    int menu_capacity = 0;
    QStringList menu_keys;

    // Seams. The program installs the real ones; tests install recorders.
    Messages *messages = nullptr;
    Desktop *desktop = nullptr;
    FolderPicker *folderPicker = nullptr;
    Windows *windows = nullptr;

    Database &database();
    QString preferencesPath() const;
    // The web page at `path` of the product's web site, whose host is the preference element
    // "helphost" (default below).
    QUrl webPage(const QString &path);
    static constexpr auto defaultHelpHost = "https://filora.example.org";

    // The folder the template database dbm.mdb is copied from: beside the executable, or
    // the share folder of an installed program.
    QString templateDatabase() const;
    // When set, the template database is taken from here instead (tests).
    QString template_database_override;
};

Program &program();

// Writes the preferences document to the preferences file.
void save_localXML();

} // namespace filora
