<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Archive</name>
    <message>
        <source>&quot;%1&quot; cannot be moved to the trash: its disk has none that Filora can use. The file is kept.</source>
        <translation>&quot;%1&quot; kann nicht in den Papierkorb verschoben werden: Sein Datenträger hat keinen, den Filora verwenden kann. Die Datei bleibt erhalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was moved to &quot;%2&quot;, which is no trash, and cannot be put back.</source>
        <translation>&quot;%1&quot; wurde nach &quot;%2&quot; verschoben, das kein Papierkorb ist, und kann nicht zurückgelegt werden.</translation>
    </message>
</context>
<context>
    <name>CheckFindings</name>
    <message>
        <source>The file is missing.</source>
        <translation>Die Datei fehlt.</translation>
    </message>
    <message>
        <source>No document names this PDF.</source>
        <translation>Diese PDF-Datei gehört zu keinem Dokument.</translation>
    </message>
</context>
<context>
    <name>DeleteQuestion</name>
    <message>
        <source>Are you sure you want to continue? There is NO UNDO !</source>
        <translation>Möchten Sie wirklich fortfahren? Dies kann NICHT RÜCKGÄNGIG gemacht werden!</translation>
    </message>
    <message numerus="yes">
        <source>Are you sure you want to delete these %n documents? There is NO UNDO !</source>
        <translation>
            <numerusform>Möchten Sie dieses Dokument wirklich löschen? Dies kann NICHT RÜCKGÄNGIG gemacht werden!</numerusform>
            <numerusform>Möchten Sie diese %n Dokumente wirklich löschen? Dies kann NICHT RÜCKGÄNGIG gemacht werden!</numerusform>
        </translation>
    </message>
    <message>
        <source>IMPORTANT !</source>
        <translation>WICHTIG!</translation>
    </message>
    <message numerus="yes">
        <source>Delete, &amp;keep the PDF file(s)</source>
        <translation>
            <numerusform>Löschen, PDF-Datei &amp;behalten</numerusform>
            <numerusform>Löschen, PDF-Dateien &amp;behalten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete, move the PDF file(s) to the &amp;trash</source>
        <translation>
            <numerusform>Löschen, PDF-Datei in den &amp;Papierkorb</numerusform>
            <numerusform>Löschen, PDF-Dateien in den &amp;Papierkorb</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) could not go to the trash, as their volume has none; they stay where they are:</source>
        <translation>
            <numerusform>%n PDF-Datei konnte nicht in den Papierkorb, da ihr Datenträger keinen hat; sie bleibt, wo sie ist:</numerusform>
            <numerusform>%n PDF-Dateien konnten nicht in den Papierkorb, da ihr Datenträger keinen hat; sie bleiben, wo sie sind:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) stay where they are, as another document still names them:</source>
        <translation>
            <numerusform>%n PDF-Datei bleibt, wo sie ist, da ein anderes Dokument sie noch nennt:</numerusform>
            <numerusform>%n PDF-Dateien bleiben, wo sie sind, da ein anderes Dokument sie noch nennt:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilterOptions</name>
    <message>
        <source>--match wants any, all or none, not &quot;%1&quot;.</source>
        <translation>--match erwartet any, all oder none, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--match none takes only tags that exist.</source>
        <translation>--match none nimmt nur Schlagwörter, die es gibt.</translation>
    </message>
</context>
<context>
    <name>QProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ShortList</name>
    <message numerus="yes">
        <source>and %n more.</source>
        <translation>
            <numerusform>und %n weitere.</numerusform>
            <numerusform>und %n weitere.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::AboutDialog</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Document Management Software</source>
        <translation>Dokumentenverwaltung</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 The %1 developers. Released under the MIT License.</source>
        <translation>Copyright © 2026 Die Entwickler von %1. Veröffentlicht unter der MIT-Lizenz.</translation>
    </message>
    <message>
        <source>%1 is free software under the MIT License: anyone may use, copy, change and pass it on, provided the copyright notice and the licence go with it.

It comes &quot;as is&quot;, without warranty of any kind. Its authors are not liable for any claim, damage or other liability that arises from its use.</source>
        <translation>%1 ist freie Software unter der MIT-Lizenz: Jeder darf sie benutzen, kopieren, ändern und weitergeben, sofern der Urheberrechtsvermerk und die Lizenz beiliegen.

Sie wird „wie besehen“ und ohne jede Gewährleistung geliefert. Ihre Autoren haften nicht für Ansprüche, Schäden oder sonstige Verbindlichkeiten, die aus ihrer Nutzung entstehen.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>filora::Application</name>
    <message>
        <source>%1 cannot find or open your database file. If the file resides on a network drive please ensure that you are connected to that network drive.</source>
        <translation>%1 kann Ihre Datenbankdatei nicht finden oder öffnen. Liegt die Datei auf einem Netzlaufwerk, stellen Sie bitte sicher, dass Sie mit diesem Netzlaufwerk verbunden sind.</translation>
    </message>
    <message>
        <source>Your preferences file could not be read (%1). Filora starts with fresh settings; the old file was kept as %2.</source>
        <translation>Ihre Einstellungsdatei konnte nicht gelesen werden (%1). Filora startet mit neuen Einstellungen; die alte Datei wurde als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>Your preferences file cannot be read (%1). Filora uses fresh settings for now and leaves the file as it is.</source>
        <translation>Ihre Einstellungsdatei kann nicht gelesen werden (%1). Filora verwendet vorerst neue Einstellungen und lässt die Datei unverändert.</translation>
    </message>
    <message>
        <source>The folder path could not be detected</source>
        <translation>Der Ordnerpfad konnte nicht ermittelt werden</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>Error %1: %2</source>
        <translation>Fehler %1: %2</translation>
    </message>
    <message>
        <source>%1 kept a scan that was not saved when it last ended unexpectedly: %2</source>
        <translation>%1 hat einen Scan aufbewahrt, der beim letzten unerwarteten Beenden nicht gespeichert war: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 kept %n scans that were not saved when it last ended unexpectedly, in %2</source>
        <translation>
            <numerusform>%1 hat %n Scan, der beim letzten unerwarteten Beenden nicht gespeichert war, in %2 aufbewahrt</numerusform>
            <numerusform>%1 hat %n Scans, die beim letzten unerwarteten Beenden nicht gespeichert waren, in %2 aufbewahrt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::Archive</name>
    <message>
        <source>Cannot find record: %1. Another program may have deleted this document.</source>
        <translation>Datensatz nicht gefunden: %1. Möglicherweise hat ein anderes Programm dieses Dokument gelöscht.</translation>
    </message>
    <message>
        <source>Cannot find record: %1</source>
        <translation>Datensatz nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Another record called %1 already on file. Cannot create.</source>
        <translation>Es gibt bereits einen Datensatz namens %1. Anlegen nicht möglich.</translation>
    </message>
    <message>
        <source>Please enter a valid description</source>
        <translation>Bitte geben Sie eine gültige Beschreibung ein</translation>
    </message>
    <message>
        <source>You need to assign at least 1 tag.</source>
        <translation>Sie müssen mindestens 1 Schlagwort zuordnen.</translation>
    </message>
    <message>
        <source>Please enter a valid date.</source>
        <translation>Bitte geben Sie ein gültiges Datum ein.</translation>
    </message>
    <message>
        <source>Cannot find file: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>The data folder &quot;%1&quot; does not exist.</source>
        <translation>Der Datenordner &quot;%1&quot; existiert nicht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already holds a database.</source>
        <translation>&quot;%1&quot; enthält bereits eine Datenbank.</translation>
    </message>
    <message>
        <source>Cannot find record: %1. Another program may have deleted this tag.</source>
        <translation>Datensatz nicht gefunden: %1. Möglicherweise hat ein anderes Programm dieses Schlagwort gelöscht.</translation>
    </message>
    <message>
        <source>There are documents linked to this tag. Cannot delete.</source>
        <translation>Diesem Schlagwort sind Dokumente zugeordnet. Löschen nicht möglich.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies outside the data folder &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; liegt außerhalb des Datenordners &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a PDF in a month folder under %2.</source>
        <translation>&quot;%1&quot; ist keine PDF-Datei in einem Monatsordner unter %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is filed already.</source>
        <translation>&quot;%1&quot; ist bereits abgelegt.</translation>
    </message>
    <message>
        <source>A tag cannot be merged into itself.</source>
        <translation>Ein Schlagwort kann nicht mit sich selbst zusammengeführt werden.</translation>
    </message>
    <message>
        <source>The date is not valid.</source>
        <translation>Das Datum ist nicht gültig.</translation>
    </message>
    <message>
        <source>Another program changed the PDF of document %1 meanwhile; it is kept as it is now.</source>
        <translation>Ein anderes Programm hat das PDF von Dokument %1 inzwischen geändert; es bleibt, wie es jetzt ist.</translation>
    </message>
    <message>
        <source>Document %1 has no recorded SHA-256, so it cannot be told whether its PDF &quot;%2&quot; is damaged; it is kept as it is.</source>
        <translation>Zu Dokument %1 ist keine SHA-256 festgehalten, daher lässt sich nicht sagen, ob sein PDF &quot;%2&quot; beschädigt ist; es bleibt, wie es ist.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the document was being saved, and it was not saved. Its PDF is kept as &quot;%2&quot;, which the check offers to file.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während das Dokument gespeichert wurde, und es wurde nicht gespeichert. Seine PDF-Datei bleibt als „%2“ erhalten; die Prüfung bietet an, sie abzulegen.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the document was being saved: it may not have been saved. Its PDF is kept as &quot;%2&quot;; once the server is back, the check offers to file it if no document holds it.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während das Dokument gespeichert wurde: Es wurde möglicherweise nicht gespeichert. Seine PDF-Datei bleibt als „%2“ erhalten; sobald der Server wieder erreichbar ist, bietet die Prüfung an, sie abzulegen, falls kein Dokument sie enthält.</translation>
    </message>
    <message>
        <source>The archive in &quot;%1&quot; has moved to a database server: its folder holds %2 now, so nothing is written into its old database any more. Please close Filora and start it again to work on the server.</source>
        <translation>Das Archiv in „%1“ ist auf einen Datenbankserver umgezogen: Sein Ordner enthält jetzt %2, daher wird nichts mehr in seine alte Datenbank geschrieben. Bitte schließen Sie Filora und starten Sie es neu, um auf dem Server zu arbeiten.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the PDF &quot;%2&quot; was being replaced, and the change was not saved: the PDF is as it was. Please try again.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während die PDF-Datei „%2“ ersetzt wurde, und die Änderung wurde nicht gespeichert: Die PDF-Datei ist unverändert. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the PDF &quot;%2&quot; was being replaced: the change may not have been saved. The new PDF is in place.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während die PDF-Datei „%2“ ersetzt wurde: Die Änderung wurde möglicherweise nicht gespeichert. Die neue PDF-Datei liegt an ihrem Platz.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the PDF &quot;%2&quot; was being replaced: the change may not have been saved. The new PDF is in place; the PDF as it was is kept as &quot;%3&quot;, which the check lists among the PDFs no document names.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während die PDF-Datei „%2“ ersetzt wurde: Die Änderung wurde möglicherweise nicht gespeichert. Die neue PDF-Datei liegt an ihrem Platz; die bisherige PDF-Datei bleibt als „%3“ erhalten, die die Prüfung unter den PDF-Dateien aufführt, die kein Dokument nennt.</translation>
    </message>
    <message>
        <source>The connection to the database server of %1 was lost while the PDF &quot;%2&quot; was being replaced: the change may not have been saved. The new PDF is in place; the PDF as it was could not be given a name of its own and is kept as &quot;%3&quot; only until Filora ends: please copy it elsewhere now.</source>
        <translation>Die Verbindung zum Datenbankserver von %1 brach ab, während die PDF-Datei „%2“ ersetzt wurde: Die Änderung wurde möglicherweise nicht gespeichert. Die neue PDF-Datei liegt an ihrem Platz; die bisherige PDF-Datei konnte keinen eigenen Namen erhalten und bleibt nur bis zum Beenden von Filora als „%3“ erhalten: Bitte kopieren Sie sie jetzt an einen anderen Ort.</translation>
    </message>
    <message>
        <source>Text search is off: this archive on a server lacks the tables of the documents&apos; text, and the user this desk connects as may not make them. They are made when the archive&apos;s owner opens it once.</source>
        <translation>Die Textsuche ist aus: Diesem Archiv auf einem Server fehlen die Tabellen für den Text der Dokumente, und der Benutzer, als der sich dieser Arbeitsplatz verbindet, darf sie nicht anlegen. Sie werden angelegt, sobald der Eigentümer des Archivs es einmal öffnet.</translation>
    </message>
</context>
<context>
    <name>filora::ArchiveCheckWindow</name>
    <message>
        <source>Check Archive</source>
        <translation>Archiv prüfen</translation>
    </message>
    <message>
        <source>&amp;Verify contents (read every stored PDF and compare its SHA-256)</source>
        <translation>&amp;Inhalte prüfen (jede abgelegte PDF-Datei lesen und ihren SHA-256 vergleichen)</translation>
    </message>
    <message>
        <source>&amp;Check</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>F&amp;indings:</source>
        <translation>&amp;Ergebnisse:</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Finding</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>&amp;File...</source>
        <translation>A&amp;blegen...</translation>
    </message>
    <message>
        <source>File the selected PDFs that no document names, where they lie</source>
        <translation>Die ausgewählten PDF-Dateien, die zu keinem Dokument gehören, dort ablegen, wo sie liegen</translation>
    </message>
    <message>
        <source>Move to &amp;Trash</source>
        <translation>In den Papier&amp;korb</translation>
    </message>
    <message>
        <source>Move the selected PDFs that no document names to the trash</source>
        <translation>Die ausgewählten PDF-Dateien, die zu keinem Dokument gehören, in den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>&amp;Restore from Backup</source>
        <translation>Aus der Sicherung &amp;wiederherstellen</translation>
    </message>
    <message>
        <source>Put the backup&apos;s copy of the selected documents&apos; PDFs in their place</source>
        <translation>Die PDF-Dateien der ausgewählten Dokumente durch ihre Kopie aus der Sicherung ersetzen</translation>
    </message>
    <message>
        <source>Choose &amp;Backup...</source>
        <translation>&amp;Sicherung wählen...</translation>
    </message>
    <message>
        <source>Cl&amp;ose</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Checking the archive...</source>
        <translation>Das Archiv wird geprüft...</translation>
    </message>
    <message>
        <source>Reading the stored PDFs: %1 of %2...</source>
        <translation>Die abgelegten PDF-Dateien werden gelesen: %1 von %2...</translation>
    </message>
    <message>
        <source>The check failed.</source>
        <translation>Die Prüfung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The archive is in order.</source>
        <translation>Das Archiv ist in Ordnung.</translation>
    </message>
    <message numerus="yes">
        <source>The check found %n thing(s) to look at.</source>
        <translation>
            <numerusform>Die Prüfung hat %n Punkt gefunden, den Sie ansehen sollten.</numerusform>
            <numerusform>Die Prüfung hat %n Punkte gefunden, die Sie ansehen sollten.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stored PDF(s) read and found whole.</source>
        <translation>
            <numerusform>%n abgelegte PDF-Datei gelesen und vollständig gefunden.</numerusform>
            <numerusform>%n abgelegte PDF-Dateien gelesen und vollständig gefunden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF hash(es) recorded.</source>
        <translation>
            <numerusform>%n PDF-Prüfsumme gespeichert.</numerusform>
            <numerusform>%n PDF-Prüfsummen gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF(s) without a recorded hash: the database cannot be written.</source>
        <translation>
            <numerusform>%n PDF-Datei ohne gespeicherte Prüfsumme: Die Datenbank kann nicht geschrieben werden.</numerusform>
            <numerusform>%n PDF-Dateien ohne gespeicherte Prüfsumme: Die Datenbank kann nicht geschrieben werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) filed.</source>
        <translation>
            <numerusform>%n Dokument abgelegt.</numerusform>
            <numerusform>%n Dokumente abgelegt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n PDF file(s) that no document names to the trash? No keeps them.</source>
        <translation>
            <numerusform>Die PDF-Datei, die zu keinem Dokument gehört, in den Papierkorb verschieben? Nein behält sie.</numerusform>
            <numerusform>Die %n PDF-Dateien, die zu keinem Dokument gehören, in den Papierkorb verschieben? Nein behält sie.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) moved to the trash.</source>
        <translation>
            <numerusform>%n PDF-Datei in den Papierkorb verschoben.</numerusform>
            <numerusform>%n PDF-Dateien in den Papierkorb verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The PDFs of %n document(s) restored from the backup.</source>
        <translation>
            <numerusform>Die PDF-Datei von %n Dokument aus der Sicherung wiederhergestellt.</numerusform>
            <numerusform>Die PDF-Dateien von %n Dokumenten aus der Sicherung wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore from the backup in</source>
        <translation>Wiederherstellen aus der Sicherung in</translation>
    </message>
    <message>
        <source>No backup chosen yet.</source>
        <translation>Noch keine Sicherung gewählt.</translation>
    </message>
    <message>
        <source>Backup: %1</source>
        <translation>Sicherung: %1</translation>
    </message>
    <message numerus="yes">
        <source>Recording the SHA-256 of the PDFs filed without one: %n read...</source>
        <translation>
            <numerusform>Die SHA-256 der PDFs ohne eine wird festgehalten: %n gelesen...</numerusform>
            <numerusform>Die SHA-256 der PDFs ohne eine wird festgehalten: %n gelesen...</numerusform>
        </translation>
    </message>
    <message>
        <source>Move &quot;%1&quot;, which no document names, to the trash? No keeps it.</source>
        <translation>&quot;%1&quot;, das zu keinem Dokument gehört, in den Papierkorb verschieben? Nein behält es.</translation>
    </message>
    <message>
        <source>The check was stopped while it waited for another program to finish writing.</source>
        <translation>Die Prüfung wurde angehalten, während sie darauf wartete, dass ein anderes Programm das Schreiben beendet.</translation>
    </message>
    <message>
        <source>The check was stopped before it read every document.</source>
        <translation>Die Prüfung wurde angehalten, bevor sie jedes Dokument gelesen hatte.</translation>
    </message>
</context>
<context>
    <name>filora::ArchiveFolder</name>
    <message>
        <source>&quot;%1&quot; leads outside the data folder &quot;%2&quot; (through a link), so Filora does not use it.</source>
        <translation>&quot;%1&quot; führt (über eine Verknüpfung) aus dem Datenordner &quot;%2&quot; heraus, deshalb verwendet Filora es nicht.</translation>
    </message>
    <message>
        <source>There is not enough space on the disk to create the folder &quot;%1&quot;.</source>
        <translation>Auf dem Datenträger ist nicht genug Platz, um den Ordner &quot;%1&quot; anzulegen.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be created: its parent is read-only or you may not write to it.</source>
        <translation>Der Ordner &quot;%1&quot; kann nicht angelegt werden: Der übergeordnete Ordner ist schreibgeschützt, oder Sie dürfen nicht hineinschreiben.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be created: %2.</source>
        <translation>Der Ordner &quot;%1&quot; konnte nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>The PDF file of this document cannot be used: its folder or file name in the database is not a plain name.</source>
        <translation>Die PDF-Datei dieses Dokuments kann nicht verwendet werden: Ihr Ordner- oder Dateiname in der Datenbank ist kein einfacher Name.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a file, not a folder.</source>
        <translation>&quot;%1&quot; ist eine Datei, kein Ordner.</translation>
    </message>
</context>
<context>
    <name>filora::ArchiveMigration</name>
    <message>
        <source>The copy of table %1 in %2 differs from the archive: %3 rows copied, %4 read.</source>
        <translation>Die Kopie der Tabelle %1 in %2 weicht vom Archiv ab: %3 Zeilen kopiert, %4 gelesen.</translation>
    </message>
    <message>
        <source>The archive in &quot;%1&quot; is on a server already (%2).</source>
        <translation>Das Archiv in &quot;%1&quot; liegt bereits auf einem Server (%2).</translation>
    </message>
    <message>
        <source>There is no archive in &quot;%1&quot; (no %2).</source>
        <translation>In &quot;%1&quot; gibt es kein Archiv (kein %2).</translation>
    </message>
    <message>
        <source>The archive in &quot;%1&quot; is on no server.</source>
        <translation>Das Archiv in &quot;%1&quot; liegt auf keinem Server.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; exists already.</source>
        <translation>Die Datei &quot;%1&quot; existiert bereits.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written.</source>
        <translation>Die Datei &quot;%1&quot; kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>filora::Backup</name>
    <message>
        <source>The backup target &quot;%1&quot; is a file, not a folder.</source>
        <translation>Das Sicherungsziel &quot;%1&quot; ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>The backup target &quot;%1&quot; lies inside the data folder &quot;%2&quot;: a backup must be kept outside the archive it saves, ideally on another disk.</source>
        <translation>Das Sicherungsziel &quot;%1&quot; liegt im Datenordner &quot;%2&quot;: Eine Sicherung muss außerhalb des gesicherten Archivs liegen, am besten auf einem anderen Datenträger.</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; cannot be created: its parent is read-only or cannot be reached.</source>
        <translation>Der Sicherungsordner &quot;%1&quot; kann nicht angelegt werden: Der übergeordnete Ordner ist schreibgeschützt oder nicht erreichbar.</translation>
    </message>
    <message>
        <source>The backup target &quot;%1&quot; holds other files than a Filora backup (&quot;%2&quot;): choose an empty folder or the folder of an earlier backup.</source>
        <translation>Das Sicherungsziel &quot;%1&quot; enthält andere Dateien als eine Filora-Sicherung (&quot;%2&quot;): Wählen Sie einen leeren Ordner oder den Ordner einer früheren Sicherung.</translation>
    </message>
    <message>
        <source>The backup target &quot;%1&quot; holds a database but no manifest: it looks like a data folder, not a Filora backup, and is left as it is. Choose an empty folder or the folder of an earlier backup.</source>
        <translation>Das Sicherungsziel &quot;%1&quot; enthält eine Datenbank, aber kein Manifest: Es sieht nach einem Datenordner aus, nicht nach einer Filora-Sicherung, und bleibt unverändert. Wählen Sie einen leeren Ordner oder den Ordner einer früheren Sicherung.</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; is read-only.</source>
        <translation>Der Sicherungsordner &quot;%1&quot; ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; is gone (was its disk unplugged?). Nothing of the earlier backup was replaced; back up again once it is back.</source>
        <translation>Der Sicherungsordner &quot;%1&quot; ist nicht mehr da (wurde sein Datenträger abgezogen?). Von der früheren Sicherung wurde nichts ersetzt; sichern Sie erneut, sobald er wieder da ist.</translation>
    </message>
    <message>
        <source>The backup into &quot;%1&quot; stopped: %2 The earlier backup there is unchanged; what was copied stays and is not copied again.</source>
        <translation>Die Sicherung nach &quot;%1&quot; wurde abgebrochen: %2 Die frühere Sicherung dort ist unverändert; was kopiert wurde, bleibt und wird nicht erneut kopiert.</translation>
    </message>
    <message>
        <source>The backup into &quot;%1&quot; was stopped. The earlier backup there is unchanged; the next backup goes on where this one stopped.</source>
        <translation>Die Sicherung nach &quot;%1&quot; wurde angehalten. Die frühere Sicherung dort ist unverändert; die nächste Sicherung macht dort weiter, wo diese aufgehört hat.</translation>
    </message>
    <message>
        <source>%1 Move it away to back up into this folder anew.</source>
        <translation>%1 Verschieben Sie es, um in diesen Ordner neu zu sichern.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds the backup of another archive (%2), which shares no document with this one. Choose another folder.</source>
        <translation>&quot;%1&quot; enthält die Sicherung eines anderen Archivs (%2), das kein Dokument mit diesem gemeinsam hat. Wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>The PDF is missing from the archive.</source>
        <translation>Die PDF-Datei fehlt im Archiv.</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Ordner &quot;%1&quot; kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The PDF changed or was cut short since it was filed (its SHA-256 is not the recorded one).</source>
        <translation>Die PDF-Datei wurde seit dem Ablegen verändert oder gekürzt (ihr SHA-256 ist nicht der gespeicherte).</translation>
    </message>
    <message>
        <source>the manifest cannot be written.</source>
        <translation>Das Manifest kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>the database copy cannot be put in place.</source>
        <translation>Die Kopie der Datenbank kann nicht an ihren Platz gestellt werden.</translation>
    </message>
</context>
<context>
    <name>filora::BackupFiles</name>
    <message>
        <source>There is no archive in &quot;%1&quot; (no %2).</source>
        <translation>In &quot;%1&quot; gibt es kein Archiv (kein %2).</translation>
    </message>
    <message>
        <source>The archive in &quot;%1&quot; is on a database server (%2 names it): back up its database with pg_dump and the folder&apos;s PDFs as files.</source>
        <translation>Das Archiv in &quot;%1&quot; liegt auf einem Datenbankserver (%2 nennt ihn): Sichern Sie seine Datenbank mit pg_dump und die PDFs des Ordners als Dateien.</translation>
    </message>
</context>
<context>
    <name>filora::BackupManifest</name>
    <message>
        <source>&quot;%1&quot; is not a Filora backup: it has no %2.</source>
        <translation>&quot;%1&quot; ist keine Filora-Sicherung: Es fehlt %2.</translation>
    </message>
    <message>
        <source>The backup&apos;s manifest &quot;%1&quot; cannot be read: %2.</source>
        <translation>Das Manifest der Sicherung &quot;%1&quot; kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The backup&apos;s manifest &quot;%1&quot; is damaged: it is not valid JSON (%2 at byte %3).</source>
        <translation>Das Manifest der Sicherung &quot;%1&quot; ist beschädigt: Es ist kein gültiges JSON (%2 bei Byte %3).</translation>
    </message>
    <message>
        <source>no object</source>
        <translation>kein Objekt</translation>
    </message>
    <message>
        <source>The backup&apos;s manifest &quot;%1&quot; is damaged: its field &quot;%2&quot; is missing or wrong.</source>
        <translation>Das Manifest der Sicherung &quot;%1&quot; ist beschädigt: Sein Feld &quot;%2&quot; fehlt oder ist falsch.</translation>
    </message>
</context>
<context>
    <name>filora::BackupProgress</name>
    <message>
        <source>Backing up the archive...</source>
        <translation>Das Archiv wird gesichert...</translation>
    </message>
    <message>
        <source>Back up</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Backing up the archive: %1 of %2 PDFs...</source>
        <translation>Das Archiv wird gesichert: %1 von %2 PDF-Dateien...</translation>
    </message>
</context>
<context>
    <name>filora::BulkActions</name>
    <message>
        <source>Add &amp;Tag to Selected…</source>
        <translation>&amp;Schlagwort zu den Ausgewählten hinzufügen…</translation>
    </message>
    <message>
        <source>&amp;Remove Tag from Selected…</source>
        <translation>Schlagwort von den Ausgewählten &amp;entfernen…</translation>
    </message>
    <message>
        <source>Set &amp;Date of Selected…</source>
        <translation>&amp;Datum der Ausgewählten setzen…</translation>
    </message>
    <message>
        <source>&amp;Undo the Last Change</source>
        <translation>Letzte Änderung &amp;rückgängig machen</translation>
    </message>
    <message>
        <source>There is no tag called &quot;%1&quot;.</source>
        <translation>Es gibt kein Schlagwort namens &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Add a Tag</source>
        <translation>Schlagwort hinzufügen</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Tag to add to %n document(s):</source>
        <translation>
            <numerusform>&amp;Schlagwort, das %n Dokument erhält:</numerusform>
            <numerusform>&amp;Schlagwort, das %n Dokumente erhalten:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Tag &apos;%1&apos; added to %n document(s).</source>
        <translation>
            <numerusform>Schlagwort &apos;%1&apos; zu %n Dokument hinzugefügt.</numerusform>
            <numerusform>Schlagwort &apos;%1&apos; zu %n Dokumenten hinzugefügt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Remove a Tag</source>
        <translation>Schlagwort entfernen</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Tag to remove from %n document(s):</source>
        <translation>
            <numerusform>&amp;Schlagwort, das von %n Dokument entfernt wird:</numerusform>
            <numerusform>&amp;Schlagwort, das von %n Dokumenten entfernt wird:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Tag &apos;%1&apos; removed from %n document(s).</source>
        <translation>
            <numerusform>Schlagwort &apos;%1&apos; von %n Dokument entfernt.</numerusform>
            <numerusform>Schlagwort &apos;%1&apos; von %n Dokumenten entfernt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Set the Date</source>
        <translation>Datum setzen</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Date of %n document(s):</source>
        <translation>
            <numerusform>&amp;Datum von %n Dokument:</numerusform>
            <numerusform>&amp;Datum von %n Dokumenten:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Date %1 set on %n document(s).</source>
        <translation>
            <numerusform>Datum %1 bei %n Dokument gesetzt.</numerusform>
            <numerusform>Datum %1 bei %n Dokumenten gesetzt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) already as asked.</source>
        <translation>
            <numerusform>%n Dokument war schon so.</numerusform>
            <numerusform>%n Dokumente waren schon so.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) kept the tag, as it is their only one:</source>
        <translation>
            <numerusform>%n Dokument behält das Schlagwort, da es sein einziges ist:</numerusform>
            <numerusform>%n Dokumente behalten das Schlagwort, da es ihr einziges ist:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last change undone on %n document(s).</source>
        <translation>
            <numerusform>Letzte Änderung an %n Dokument rückgängig gemacht.</numerusform>
            <numerusform>Letzte Änderung an %n Dokumenten rückgängig gemacht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) no longer there.</source>
        <translation>
            <numerusform>%n Dokument ist nicht mehr vorhanden.</numerusform>
            <numerusform>%n Dokumente sind nicht mehr vorhanden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) changed since, kept as they are.</source>
        <translation>
            <numerusform>%n Dokument wurde inzwischen geändert und bleibt, wie es ist.</numerusform>
            <numerusform>%n Dokumente wurden inzwischen geändert und bleiben, wie sie sind.</numerusform>
        </translation>
    </message>
    <message>
        <source>The selected documents carry no tag.</source>
        <translation>Die ausgewählten Dokumente tragen kein Schlagwort.</translation>
    </message>
</context>
<context>
    <name>filora::ConnectionCheck</name>
    <message>
        <source>The server asks for the password of the user %1 for the database %2. Please enter it in the Password field.</source>
        <translation>Der Server verlangt das Passwort des Benutzers %1 für die Datenbank %2. Bitte geben Sie es im Feld Passwort ein.</translation>
    </message>
    <message>
        <source>The server does not accept this password of the user %1 for the database %2. Please check the Password field.</source>
        <translation>Der Server nimmt dieses Passwort des Benutzers %1 für die Datenbank %2 nicht an. Bitte prüfen Sie das Feld Passwort.</translation>
    </message>
    <message>
        <source>The server holds no database %1. Please check the Database field.</source>
        <translation>Auf dem Server gibt es keine Datenbank %1. Bitte prüfen Sie das Feld Datenbank.</translation>
    </message>
    <message>
        <source>The server does not let the user %1 connect to the database %2: it does not know the user, or lets it in from elsewhere only. Please check the User field.</source>
        <translation>Der Server lässt den Benutzer %1 nicht mit der Datenbank %2 verbinden: Er kennt den Benutzer nicht oder lässt ihn nur von anderswo herein. Bitte prüfen Sie das Feld Benutzer.</translation>
    </message>
    <message>
        <source>The database %1 cannot be reached: %2</source>
        <translation>Die Datenbank %1 ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>the server did not answer in time.</source>
        <translation>Der Server hat nicht rechtzeitig geantwortet.</translation>
    </message>
</context>
<context>
    <name>filora::DataLocationDialog</name>
    <message>
        <source>Browse Location</source>
        <translation>Speicherort suchen</translation>
    </message>
    <message>
        <source>Tell %1 where your data folder is.</source>
        <translation>Teilen Sie %1 mit, wo Ihr Datenordner liegt.</translation>
    </message>
    <message>
        <source>I want to &amp;create a new data base.</source>
        <translation>Ich möchte eine neue Datenbank &amp;anlegen.</translation>
    </message>
    <message>
        <source>Create a new data folder in the following &amp;location.</source>
        <translation>Einen neuen Datenordner an folgendem &amp;Speicherort anlegen.</translation>
    </message>
    <message>
        <source>&amp;Folder Name</source>
        <translation>Ordner&amp;name</translation>
    </message>
    <message>
        <source>I would like to &amp;point to an existing data base.</source>
        <translation>Ich möchte auf eine bestehende Datenbank &amp;verweisen.</translation>
    </message>
    <message>
        <source>Existing data folder</source>
        <translation>Bestehender Datenordner</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Database Location</source>
        <translation>Speicherort der Datenbank</translation>
    </message>
    <message>
        <source>ERROR opening database file</source>
        <translation>FEHLER beim Öffnen der Datenbankdatei</translation>
    </message>
    <message>
        <source>The %1 database file and all scanned documents are stored in a single folder.</source>
        <translation>Die Datenbankdatei von %1 und alle gescannten Dokumente werden in einem einzigen Ordner gespeichert.</translation>
    </message>
    <message>
        <source>In order to continue, you need to point %1 to that folder. </source>
        <translation>Um fortzufahren, müssen Sie %1 auf diesen Ordner verweisen. </translation>
    </message>
    <message>
        <source>If this is the first time you are installing %1 then you will need to select option 1 and create a new data folder. </source>
        <translation>Wenn Sie %1 zum ersten Mal installieren, wählen Sie Option 1 und legen einen neuen Datenordner an. </translation>
    </message>
    <message>
        <source>If this is NOT your first installation and you already have a database file, then you need to select option 2 and point %1 to the correct location. </source>
        <translation>Wenn dies NICHT Ihre erste Installation ist und Sie bereits eine Datenbankdatei haben, wählen Sie Option 2 und verweisen %1 auf den richtigen Speicherort. </translation>
    </message>
    <message>
        <source>PLEASE NOTE! %1 will create sub folders to group all your scanned documents.</source>
        <translation>BITTE BEACHTEN! %1 legt Unterordner an, um alle Ihre gescannten Dokumente zu gruppieren.</translation>
    </message>
    <message>
        <source>Error %1 %2</source>
        <translation>Fehler %1 %2</translation>
    </message>
    <message>
        <source>Choose where to make the data folder</source>
        <translation>Wählen Sie, wo der Datenordner angelegt werden soll</translation>
    </message>
    <message>
        <source>Choose the data folder</source>
        <translation>Wählen Sie den Datenordner</translation>
    </message>
    <message>
        <source>Please enter or select a valid location</source>
        <translation>Bitte geben Sie einen gültigen Speicherort ein oder wählen Sie einen aus</translation>
    </message>
    <message>
        <source>Please enter a valid folder name</source>
        <translation>Bitte geben Sie einen gültigen Ordnernamen ein</translation>
    </message>
    <message>
        <source>Cannot find the following location: %1</source>
        <translation>Folgender Speicherort wurde nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Folder already exists. Please choose another location or folder name.</source>
        <translation>Der Ordner existiert bereits. Bitte wählen Sie einen anderen Speicherort oder Ordnernamen.</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Datei existiert bereits</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>I want to use an office archive on a ser&amp;ver.</source>
        <translation>Ich möchte ein Büroarchiv auf einem Se&amp;rver verwenden.</translation>
    </message>
    <message>
        <source>Hos&amp;t</source>
        <translation>Hos&amp;t</translation>
    </message>
    <message>
        <source>Po&amp;rt</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>&amp;Datenbank</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>&amp;Benutzer</translation>
    </message>
    <message>
        <source>Pass&amp;word</source>
        <translation>Pass&amp;wort</translation>
    </message>
    <message>
        <source>The folder every desk reaches that holds the archive&apos;s scanned documents</source>
        <translation>Der Ordner, den jeder Arbeitsplatz erreicht und der die gescannten Dokumente des Archivs enthält</translation>
    </message>
    <message>
        <source>&amp;Shared folder</source>
        <translation>&amp;Gemeinsamer Ordner</translation>
    </message>
    <message>
        <source>Choose the shared folder of the office archive</source>
        <translation>Gemeinsamen Ordner des Büroarchivs wählen</translation>
    </message>
    <message>
        <source>Please enter the name of the database on the server</source>
        <translation>Bitte geben Sie den Namen der Datenbank auf dem Server ein</translation>
    </message>
    <message>
        <source>Please enter or select the shared folder of the office archive</source>
        <translation>Bitte geben Sie den gemeinsamen Ordner des Büroarchivs ein oder wählen Sie ihn aus</translation>
    </message>
    <message>
        <source>Please enter a port from 1 to 65535, or none for the server&apos;s default</source>
        <translation>Bitte geben Sie einen Port von 1 bis 65535 ein, oder keinen für den Standard des Servers</translation>
    </message>
    <message>
        <source>If your office shares one archive on a database server, then select option 3.</source>
        <translation>Wenn Ihr Büro ein gemeinsames Archiv auf einem Datenbankserver führt, wählen Sie Option 3.</translation>
    </message>
    <message>
        <source>The address of %1 reaches the server from this computer only: every other desk that opens the shared folder would connect to its own computer. Other desks need the server&apos;s name or network address.</source>
        <translation>Die Adresse von %1 erreicht den Server nur von diesem Computer aus: Jeder andere Arbeitsplatz, der den gemeinsamen Ordner öffnet, würde sich mit seinem eigenen Computer verbinden. Andere Arbeitsplätze brauchen den Namen oder die Netzwerkadresse des Servers.</translation>
    </message>
    <message>
        <source>Write this address into the shared folder all the same?</source>
        <translation>Diese Adresse trotzdem in den gemeinsamen Ordner schreiben?</translation>
    </message>
    <message>
        <source>The database %1 is empty. Make a new office archive there?</source>
        <translation>Die Datenbank %1 ist leer. Dort ein neues Büroarchiv anlegen?</translation>
    </message>
    <message>
        <source>The shared folder &quot;%1&quot; belongs to the office archive %2. The database %3 holds an office archive as well.</source>
        <translation>Der gemeinsame Ordner „%1“ gehört zum Büroarchiv %2. Die Datenbank %3 enthält ebenfalls ein Büroarchiv.</translation>
    </message>
    <message>
        <source>Point the shared folder at %1 instead?</source>
        <translation>Den gemeinsamen Ordner stattdessen auf %1 verweisen lassen?</translation>
    </message>
    <message>
        <source>The server&apos;s name or network address, as every desk reaches it</source>
        <translation>Name oder Netzwerkadresse des Servers, wie jeder Arbeitsplatz ihn erreicht</translation>
    </message>
</context>
<context>
    <name>filora::Database</name>
    <message>
        <source>Bad file name or number</source>
        <translation>Dateiname oder -nummer falsch</translation>
    </message>
    <message>
        <source>The database file holds no table named &apos;%1&apos;.</source>
        <translation>Die Datenbankdatei enthält keine Tabelle namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Object invalid or no longer set.</source>
        <translation>Objekt ungültig oder nicht mehr festgelegt.</translation>
    </message>
    <message>
        <source>The database %1 holds tables already: an archive is made only in an empty one.</source>
        <translation>Die Datenbank %1 enthält bereits Tabellen: Ein Archiv wird nur in einer leeren angelegt.</translation>
    </message>
    <message>
        <source>The database %1 cannot be reached: %2</source>
        <translation>Die Datenbank %1 ist nicht erreichbar: %2</translation>
    </message>
</context>
<context>
    <name>filora::DatabaseCopy</name>
    <message>
        <source>The file &quot;%1&quot; exists already.</source>
        <translation>Die Datei &quot;%1&quot; existiert bereits.</translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; could not be written to the disk.</source>
        <translation>Die Kopie &quot;%1&quot; konnte nicht auf den Datenträger geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>filora::Desktop</name>
    <message>
        <source>No program on this computer could open the PDF file:</source>
        <translation>Kein Programm auf diesem Computer konnte die PDF-Datei öffnen:</translation>
    </message>
    <message numerus="yes">
        <source>No file manager on this computer could show the file(s):</source>
        <translation>
            <numerusform>Keine Dateiverwaltung auf diesem Computer konnte die Datei anzeigen:</numerusform>
            <numerusform>Keine Dateiverwaltung auf diesem Computer konnte die Dateien anzeigen:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::DocumentDialog</name>
    <message>
        <source>New Scan</source>
        <translation>Neuer Scan</translation>
    </message>
    <message>
        <source>Cannot replace the old scanned document with your new one. Please ensure that the old scanned document is not open.</source>
        <translation>Das alte gescannte Dokument kann nicht durch Ihr neues ersetzt werden. Bitte stellen Sie sicher, dass das alte gescannte Dokument nicht geöffnet ist.</translation>
    </message>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n Seite</numerusform>
            <numerusform>%n Seiten</numerusform>
        </translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>View PDF File</source>
        <translation>PDF-Datei anzeigen</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Importieren…</translation>
    </message>
    <message>
        <source>Import PDFs and pictures</source>
        <translation>PDF-Dateien und Bilder importieren</translation>
    </message>
    <message>
        <source>&amp;Add pages</source>
        <translation>Seiten &amp;anhängen</translation>
    </message>
    <message>
        <source>A scan or an import adds its pages at the end; when not ticked, it replaces the document&apos;s pages</source>
        <translation>Ein Scan oder Import hängt seine Seiten am Ende an; ohne Häkchen ersetzt er die Seiten des Dokuments</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Datum</translation>
    </message>
    <message>
        <source>D&amp;escription</source>
        <translation>&amp;Beschreibung</translation>
    </message>
    <message>
        <source>&amp;Tags</source>
        <translation>Schlag&amp;wörter</translation>
    </message>
    <message>
        <source>Add the tag</source>
        <translation>Schlagwort hinzufügen</translation>
    </message>
    <message>
        <source>Tags of this document</source>
        <translation>Schlagwörter dieses Dokuments</translation>
    </message>
    <message>
        <source>Pages of this document</source>
        <translation>Seiten dieses Dokuments</translation>
    </message>
    <message>
        <source>R turns a page right, Shift+R left; Ctrl+Left and Ctrl+Right move it; Delete deletes it</source>
        <translation>R dreht eine Seite nach rechts, Umschalt+R nach links; Strg+Links und Strg+Rechts verschieben sie; Entf löscht sie</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;&amp; &amp;New</source>
        <translation>Speichern &amp;&amp; &amp;Neu</translation>
    </message>
    <message>
        <source>Tags after Save &amp; New</source>
        <translation>Schlagwörter nach Speichern &amp; Neu</translation>
    </message>
    <message>
        <source>Edit Scan</source>
        <translation>Scan bearbeiten</translation>
    </message>
    <message>
        <source>No scanner found</source>
        <translation>Kein Scanner gefunden</translation>
    </message>
    <message>
        <source>Re-Scan</source>
        <translation>Neu scannen</translation>
    </message>
    <message>
        <source>Please enter or select a valid tag in the drop down list.</source>
        <translation>Bitte geben Sie ein gültiges Schlagwort ein oder wählen Sie eines aus der Liste.</translation>
    </message>
    <message>
        <source>After you click &apos;Save &amp; New...&apos;</source>
        <translation>Nach einem Klick auf &apos;Speichern &amp; Neu...&apos;</translation>
    </message>
    <message>
        <source>Keep the previous tags</source>
        <translation>Die bisherigen Schlagwörter behalten</translation>
    </message>
    <message>
        <source>Clear all tags</source>
        <translation>Alle Schlagwörter entfernen</translation>
    </message>
    <message>
        <source>PDFs and pictures (%1)</source>
        <translation>PDF-Dateien und Bilder (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The password for &quot;%1&quot; is not right. Type it again, or skip the file.</source>
        <translation>Das Passwort für &quot;%1&quot; ist nicht richtig. Geben Sie es erneut ein oder überspringen Sie die Datei.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is protected by a password. Type the password to open it, or skip the file.</source>
        <translation>&quot;%1&quot; ist durch ein Passwort geschützt. Geben Sie das Passwort ein, um sie zu öffnen, oder überspringen Sie die Datei.</translation>
    </message>
    <message>
        <source>no date</source>
        <translation>kein Datum</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already filed as &quot;%2&quot; (%3). File it again?</source>
        <translation>&quot;%1&quot; ist bereits als &quot;%2&quot; (%3) abgelegt. Erneut ablegen?</translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot; is already filed as &quot;%2&quot; (%3). %n more document(s) hold it too. File it again?</source>
        <translation>
            <numerusform>&quot;%1&quot; ist bereits als &quot;%2&quot; (%3) abgelegt. %n weiteres Dokument enthält sie ebenfalls. Erneut ablegen?</numerusform>
            <numerusform>&quot;%1&quot; ist bereits als &quot;%2&quot; (%3) abgelegt. %n weitere Dokumente enthalten sie ebenfalls. Erneut ablegen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Select which scanner</source>
        <translation>Scanner auswählen</translation>
    </message>
    <message>
        <source>The scanner &quot;%1&quot; cannot be opened: %2</source>
        <translation>Der Scanner &quot;%1&quot; kann nicht geöffnet werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>Discard the %n scanned page(s)?</source>
        <translation>
            <numerusform>Die gescannte Seite verwerfen?</numerusform>
            <numerusform>Die %n gescannten Seiten verwerfen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Which document do you want to open ?</source>
        <translation>Welches Dokument möchten Sie öffnen?</translation>
    </message>
    <message>
        <source>My new scan</source>
        <translation>Mein neuer Scan</translation>
    </message>
    <message>
        <source>The scan on file.</source>
        <translation>Der abgelegte Scan.</translation>
    </message>
    <message>
        <source>Please enter a valid description.</source>
        <translation>Bitte geben Sie eine gültige Beschreibung ein.</translation>
    </message>
    <message>
        <source>You need to assign at least 1 tag.</source>
        <translation>Sie müssen mindestens 1 Schlagwort zuordnen.</translation>
    </message>
    <message>
        <source>You have no scanned document.</source>
        <translation>Sie haben kein gescanntes Dokument.</translation>
    </message>
    <message>
        <source>This document is no longer in the archive; another program may have deleted it. Do you want to file it as a new document?</source>
        <translation>Dieses Dokument ist nicht mehr im Archiv; möglicherweise hat ein anderes Programm es gelöscht. Möchten Sie es als neues Dokument ablegen?</translation>
    </message>
</context>
<context>
    <name>filora::DocumentExporter</name>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>There is no document to export: find the documents first.</source>
        <translation>Es gibt kein Dokument zum Exportieren: Suchen Sie die Dokumente zuerst.</translation>
    </message>
    <message>
        <source>Export the documents into</source>
        <translation>Die Dokumente exportieren nach</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; already holds files. Export into it? No file there is replaced but an index.csv.</source>
        <translation>Der Ordner &quot;%1&quot; enthält bereits Dateien. Dorthin exportieren? Keine Datei dort wird ersetzt außer einer index.csv.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation>Der Ordner &quot;%1&quot; kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>&quot;%1&quot; ist kein Ordner.</translation>
    </message>
    <message>
        <source>Documents %1.pdf</source>
        <translation>Dokumente %1.pdf</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Exporting the documents...</source>
        <translation>Die Dokumente werden exportiert...</translation>
    </message>
    <message>
        <source>Exporting the documents: %1 of %2...</source>
        <translation>Die Dokumente werden exportiert: %1 von %2...</translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) merged into &quot;%1&quot;.</source>
        <translation>
            <numerusform>%n Dokument in &quot;%1&quot; zusammengeführt.</numerusform>
            <numerusform>%n Dokumente in &quot;%1&quot; zusammengeführt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) exported to &quot;%1&quot;.</source>
        <translation>
            <numerusform>%n Dokument nach &quot;%1&quot; exportiert.</numerusform>
            <numerusform>%n Dokumente nach &quot;%1&quot; exportiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; already holds files. Export into it? No file there is replaced.</source>
        <translation>Der Ordner &quot;%1&quot; enthält bereits Dateien. Dorthin exportieren? Keine Datei dort wird ersetzt.</translation>
    </message>
    <message>
        <source>No PDF could be read; no merged PDF was written.</source>
        <translation>Keine PDF-Datei konnte gelesen werden; es wurde keine zusammengeführte PDF-Datei geschrieben.</translation>
    </message>
</context>
<context>
    <name>filora::EngineProblem</name>
    <message>
        <source>The database &quot;%1&quot; cannot be written: its folder is read-only or cannot be reached.</source>
        <translation>Die Datenbank &quot;%1&quot; kann nicht geschrieben werden: Ihr Ordner ist schreibgeschützt oder nicht erreichbar.</translation>
    </message>
    <message>
        <source>Another program is using the database &quot;%1&quot; and did not let go of it in time. Please try again.</source>
        <translation>Ein anderes Programm verwendet die Datenbank &quot;%1&quot; und hat sie nicht rechtzeitig freigegeben. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>There is not enough space on the disk to write the database &quot;%1&quot;.</source>
        <translation>Auf dem Datenträger ist nicht genug Platz, um die Datenbank &quot;%1&quot; zu schreiben.</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; cannot be written: the file or its folder is read-only.</source>
        <translation>Die Datenbank &quot;%1&quot; kann nicht geschrieben werden: Die Datei oder ihr Ordner ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; could not be written: %2.</source>
        <translation>Die Datenbank &quot;%1&quot; konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The database server of %1 cannot be reached: %2 Nothing of this change was saved. Please try again once the server is back.</source>
        <translation>Der Datenbankserver von %1 ist nicht erreichbar: %2 Nichts von dieser Änderung wurde gespeichert. Bitte versuchen Sie es erneut, sobald der Server wieder da ist.</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; refused this change: the user this desk connects as lacks the right to it (%2). Nothing of it was saved.</source>
        <translation>Die Datenbank „%1“ hat diese Änderung abgelehnt: Dem Benutzer, als der sich dieser Arbeitsplatz verbindet, fehlt das Recht dazu (%2). Nichts davon wurde gespeichert.</translation>
    </message>
</context>
<context>
    <name>filora::ExportDialog</name>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumente</translation>
    </message>
    <message numerus="yes">
        <source>The %n &amp;selected document(s)</source>
        <translation>
            <numerusform>Das aus&amp;gewählte Dokument</numerusform>
            <numerusform>Die %n aus&amp;gewählten Dokumente</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;All %n document(s) found</source>
        <translation>
            <numerusform>Das ei&amp;ne gefundene Dokument</numerusform>
            <numerusform>&amp;Alle %n gefundenen Dokumente</numerusform>
        </translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>&amp;Each PDF, named after its date and description, with index.csv</source>
        <translation>&amp;Jede PDF-Datei einzeln, nach Datum und Beschreibung benannt, mit index.csv</translation>
    </message>
    <message>
        <source>&amp;One PDF with a bookmark per document</source>
        <translation>&amp;Eine PDF-Datei mit einem Lesezeichen je Dokument</translation>
    </message>
</context>
<context>
    <name>filora::Failure</name>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Anwendungs- oder objektdefinierter Fehler</translation>
    </message>
</context>
<context>
    <name>filora::FileDigest</name>
    <message>
        <source>&quot;%1&quot; cannot be read: %2.</source>
        <translation>&quot;%1&quot; kann nicht gelesen werden: %2.</translation>
    </message>
</context>
<context>
    <name>filora::FileDrop</name>
    <message>
        <source>%1: not a file on this computer</source>
        <translation>%1: keine Datei auf diesem Computer</translation>
    </message>
    <message>
        <source>%1: not found</source>
        <translation>%1: nicht gefunden</translation>
    </message>
    <message>
        <source>%1: cannot be read</source>
        <translation>%1: kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1: not a PDF, JPEG, PNG or TIFF file</source>
        <translation>%1: keine PDF-, JPEG-, PNG- oder TIFF-Datei</translation>
    </message>
    <message numerus="yes">
        <source>These were left out:</source>
        <translation>
            <numerusform>Dies wurde ausgelassen:</numerusform>
            <numerusform>Diese wurden ausgelassen:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %Ln more.</source>
        <translation>
            <numerusform>und %Ln weitere.</numerusform>
            <numerusform>und %Ln weitere.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the %Ln folder(s)</source>
        <comment>after &quot;in&quot;</comment>
        <translation>
            <numerusform>dem %Ln Ordner</numerusform>
            <numerusform>den %Ln Ordnern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Make a document of each of the %Ln file(s) in %1?</source>
        <translation>
            <numerusform>Aus der Datei in %1 ein Dokument machen?</numerusform>
            <numerusform>Aus jeder der %Ln Dateien in %1 ein eigenes Dokument machen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Make a document of each of the %Ln file(s) (those in %1 and %2 more)?</source>
        <translation>
            <numerusform>Aus der Datei (der in %1 und %2 weiteren) ein Dokument machen?</numerusform>
            <numerusform>Aus jeder der %Ln Dateien (denen in %1 und %2 weiteren) ein eigenes Dokument machen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Yes: one document per file, the document window opening for each in turn.</source>
        <translation>Ja: ein Dokument pro Datei; das Dokumentfenster öffnet sich für jede nacheinander.</translation>
    </message>
    <message numerus="yes">
        <source>No: one document of all %Ln file(s).</source>
        <translation>
            <numerusform>Nein: ein Dokument aus der Datei.</numerusform>
            <numerusform>Nein: ein Dokument aus allen %Ln Dateien.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel: import nothing.</source>
        <translation>Abbrechen: nichts importieren.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln hidden file(s) or folder(s)</source>
        <translation>
            <numerusform>%Ln versteckte Datei oder versteckter Ordner</numerusform>
            <numerusform>%Ln versteckte Dateien oder Ordner</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) of other kinds</source>
        <translation>
            <numerusform>%Ln Datei anderer Art</numerusform>
            <numerusform>%Ln Dateien anderer Art</numerusform>
        </translation>
    </message>
    <message>
        <source>Left out: %1.</source>
        <translation>Ausgelassen: %1.</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>There is no PDF, JPEG, PNG or TIFF file in %1 to import.</source>
        <translation>In %1 gibt es keine PDF-, JPEG-, PNG- oder TIFF-Datei zum Importieren.</translation>
    </message>
    <message numerus="yes">
        <source>There are %Ln file(s) in %1, sub-folders included. Look through them all for PDFs and pictures to import?</source>
        <translation>
            <numerusform>In %1 gibt es %Ln Datei, Unterordner eingeschlossen. Alle nach PDF-Dateien und Bildern zum Importieren durchsuchen?</numerusform>
            <numerusform>In %1 gibt es %Ln Dateien, Unterordner eingeschlossen. Alle nach PDF-Dateien und Bildern zum Importieren durchsuchen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::JpegFile</name>
    <message>
        <source>its kind of JPEG (%1 colour components of %2 bits) cannot be stored in a PDF as it is</source>
        <translation>seine Art von JPEG (%1 Farbkomponenten zu %2 Bit) kann nicht unverändert in einer PDF-Datei gespeichert werden</translation>
    </message>
</context>
<context>
    <name>filora::MainWindow</name>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n Seite</numerusform>
            <numerusform>%n Seiten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>tag(s): %1</source>
        <translation>
            <numerusform>Schlagwort: %1</numerusform>
            <numerusform>Schlagwörter: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <comment>between the names in a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <comment>a filed document&apos;s description</comment>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (%2)</source>
        <comment>a filed document&apos;s description and its details</comment>
        <translation>&quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>Filed %1</source>
        <translation>Abgelegt: %1</translation>
    </message>
    <message numerus="yes">
        <source>Filed %n documents; the last: %1</source>
        <translation>
            <numerusform>%n Dokument abgelegt; das letzte: %1</numerusform>
            <numerusform>%n Dokumente abgelegt; das letzte: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>New Scan</source>
        <translation>Neuer Scan</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>Import PDFs and pictures as a new document</source>
        <translation>PDF-Dateien und Bilder als neues Dokument importieren</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Edit Scan</source>
        <translation>Scan bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete Scan</source>
        <translation>Scan löschen</translation>
    </message>
    <message>
        <source>Locate File</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open in its associated application</source>
        <translation>Im zugeordneten Programm öffnen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Show or hide the first page of the selected document</source>
        <translation>Die erste Seite des ausgewählten Dokuments zeigen oder verbergen</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Wartung</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>&amp;All Dates</source>
        <translation>&amp;Alle Daten</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>Ta&amp;gs:</source>
        <translation>&amp;Schlagwörter:</translation>
    </message>
    <message>
        <source>Add All</source>
        <translation>Alle hinzufügen</translation>
    </message>
    <message>
        <source>Add the tag to the filter</source>
        <translation>Das Schlagwort dem Filter hinzufügen</translation>
    </message>
    <message>
        <source>Add tag</source>
        <translation>Schlagwort hinzufügen</translation>
    </message>
    <message>
        <source>Tags of the search</source>
        <translation>Schlagwörter der Suche</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Wo&amp;rds:</source>
        <translation>Wö&amp;rter:</translation>
    </message>
    <message>
        <source>Words on the page</source>
        <translation>Wörter auf der Seite</translation>
    </message>
    <message>
        <source>Find the documents whose text holds all these words</source>
        <translation>Die Dokumente finden, deren Text alle diese Wörter enthält</translation>
    </message>
    <message>
        <source>Documents found</source>
        <translation>Gefundene Dokumente</translation>
    </message>
    <message>
        <source>Your settings could not be saved. %1</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden. %1</translation>
    </message>
    <message>
        <source>PDF files and pictures (%1)</source>
        <translation>PDF-Dateien und Bilder (%1)</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>When double clicking on a file...</source>
        <translation>Beim Doppelklick auf eine Datei...</translation>
    </message>
    <message>
        <source> -&gt; &amp;Edit Scan</source>
        <translation> -&gt; Scan &amp;bearbeiten</translation>
    </message>
    <message>
        <source> -&gt; &amp;Open PDF</source>
        <translation> -&gt; PDF ö&amp;ffnen</translation>
    </message>
    <message>
        <source> -&gt; &amp;Locate PDF</source>
        <translation> -&gt; PDF im Ordner &amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Tag Maintenance</source>
        <translation>&amp;Schlagwörter verwalten</translation>
    </message>
    <message>
        <source>&amp;Check Archive</source>
        <translation>Archiv &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Back up...</source>
        <translation>Si&amp;chern...</translation>
    </message>
    <message>
        <source>&amp;Read Text Again</source>
        <translation>&amp;Text neu lesen</translation>
    </message>
    <message>
        <source>&amp;Read Text Again (%1 not read)</source>
        <translation>&amp;Text neu lesen (%1 nicht gelesen)</translation>
    </message>
    <message>
        <source>OCR Lan&amp;guages</source>
        <translation>&amp;OCR-Sprachen</translation>
    </message>
    <message>
        <source>&amp;Data Location</source>
        <translation>&amp;Datenordner</translation>
    </message>
    <message>
        <source>&amp;Online Help</source>
        <translation>&amp;Online-Hilfe</translation>
    </message>
    <message>
        <source>Get &amp;Support</source>
        <translation>&amp;Support erhalten</translation>
    </message>
    <message>
        <source>&amp;About %1</source>
        <translation>&amp;Über %1</translation>
    </message>
    <message numerus="yes">
        <source>The text of %Ln document(s) is read again.</source>
        <translation>
            <numerusform>Der Text von %Ln Dokument wird neu gelesen.</numerusform>
            <numerusform>Der Text von %Ln Dokumenten wird neu gelesen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Back up the archive into</source>
        <translation>Das Archiv sichern nach</translation>
    </message>
    <message>
        <source>The archive is backed up in &quot;%1&quot;: %2 documents, %3 PDFs copied, %4 already in the backup.</source>
        <translation>Das Archiv ist in &quot;%1&quot; gesichert: %2 Dokumente, %3 PDF-Dateien kopiert, %4 schon in der Sicherung.</translation>
    </message>
    <message>
        <source>Document %1 (%2): %3</source>
        <translation>Dokument %1 (%2): %3</translation>
    </message>
    <message>
        <source>Remove %1 from the filter</source>
        <translation>%1 aus dem Filter entfernen</translation>
    </message>
    <message>
        <source>Please enter or select a valid tag in the drop down list.</source>
        <translation>Bitte geben Sie ein gültiges Schlagwort ein oder wählen Sie eines aus der Liste.</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>This document is no longer in the archive.</source>
        <translation>Dieses Dokument ist nicht mehr im Archiv.</translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot; was not filed. Skip this file and go on with the next %Ln?</source>
        <translation>
            <numerusform>&quot;%1&quot; wurde nicht abgelegt. Diese Datei überspringen und mit der nächsten weitermachen?</numerusform>
            <numerusform>&quot;%1&quot; wurde nicht abgelegt. Diese Datei überspringen und mit den nächsten %Ln weitermachen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot find file: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Sho&amp;w it</source>
        <translation>&amp;Zeigen</translation>
    </message>
    <message>
        <source>Change the filter to show the document</source>
        <translation>Den Filter so ändern, dass er das Dokument zeigt</translation>
    </message>
    <message>
        <source>Back up now</source>
        <translation>Jetzt sichern</translation>
    </message>
    <message>
        <source>Last backup: %1</source>
        <translation>Letzte Sicherung: %1</translation>
    </message>
    <message>
        <source>No backup yet</source>
        <translation>Noch keine Sicherung</translation>
    </message>
    <message>
        <source>Back up the archive into a folder you choose</source>
        <translation>Das Archiv in einen Ordner Ihrer Wahl sichern</translation>
    </message>
    <message>
        <source>Back up the archive into %1</source>
        <translation>Das Archiv nach %1 sichern</translation>
    </message>
    <message>
        <source>%1. The filter does not show it.</source>
        <translation>%1. Der Filter zeigt es nicht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer in the archive.</source>
        <translation>&quot;%1&quot; ist nicht mehr im Archiv.</translation>
    </message>
    <message>
        <source>The PDF files of these documents are missing:</source>
        <translation>Die PDF-Dateien dieser Dokumente fehlen:</translation>
    </message>
    <message numerus="yes">
        <source>%1 found %n PDF file(s) in the archive that no document names. Do you want to file them now?</source>
        <translation>
            <numerusform>%1 hat im Archiv eine PDF-Datei gefunden, die zu keinem Dokument gehört. Möchten Sie sie jetzt ablegen?</numerusform>
            <numerusform>%1 hat im Archiv %n PDF-Dateien gefunden, die zu keinem Dokument gehören. Möchten Sie sie jetzt ablegen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Matc&amp;h:</source>
        <translation>&amp;Treffer:</translation>
    </message>
    <message numerus="yes">
        <source>Open %n documents?</source>
        <translation>
            <numerusform>%n Dokument öffnen?</numerusform>
            <numerusform>%n Dokumente öffnen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Show %n documents in the file manager?</source>
        <translation>
            <numerusform>%n Dokument im Dateimanager zeigen?</numerusform>
            <numerusform>%n Dokumente im Dateimanager zeigen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::MessageReportSink</name>
    <message>
        <source>Application Error</source>
        <translation>Programmfehler</translation>
    </message>
</context>
<context>
    <name>filora::Messages</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>S&amp;kip</source>
        <translation>Ü&amp;berspringen</translation>
    </message>
</context>
<context>
    <name>filora::MigrateCommand</name>
    <message>
        <source>See filora --help.</source>
        <translation>Siehe filora --help.</translation>
    </message>
    <message>
        <source>%1 needs one value.</source>
        <translation>%1 braucht genau einen Wert.</translation>
    </message>
    <message>
        <source>Name the data folder with --from DIR, and either --to URI or --to-sqlite FILE.</source>
        <translation>Nennen Sie den Datenordner mit --from ORDNER und entweder --to URI oder --to-sqlite DATEI.</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n row(s) copied and compared</source>
        <translation>
            <numerusform>%1: %n Zeile kopiert und verglichen</numerusform>
            <numerusform>%1: %n Zeilen kopiert und verglichen</numerusform>
        </translation>
    </message>
    <message>
        <source>The data folder %1 now opens the archive on the server; its db.mdb is the copy it was and no longer changes.</source>
        <translation>Der Datenordner %1 öffnet jetzt das Archiv auf dem Server; seine db.mdb bleibt die Kopie, die sie war, und ändert sich nicht mehr.</translation>
    </message>
</context>
<context>
    <name>filora::OfficeArchive</name>
    <message>
        <source>The shared folder &quot;%1&quot; does not exist.</source>
        <translation>Der gemeinsame Ordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The shared folder &quot;%1&quot; cannot be written to.</source>
        <translation>In den gemeinsamen Ordner „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The shared folder &quot;%1&quot; belongs to the office archive %2 already. Choose option 2 to open that archive.</source>
        <translation>Der gemeinsame Ordner „%1“ gehört bereits zum Büroarchiv %2. Wählen Sie Option 2, um dieses Archiv zu öffnen.</translation>
    </message>
    <message>
        <source>The shared folder &quot;%1&quot; holds an archive of its own (%2). &quot;filora migrate --from FOLDER --to URI&quot; moves such an archive onto the server.</source>
        <translation>Der gemeinsame Ordner „%1“ enthält ein eigenes Archiv (%2). „filora migrate --from FOLDER --to URI“ verschiebt ein solches Archiv auf den Server.</translation>
    </message>
    <message>
        <source>The database %1 holds tables of another program: an office archive is made only in an empty database.</source>
        <translation>Die Datenbank %1 enthält Tabellen eines anderen Programms: Ein Büroarchiv wird nur in einer leeren Datenbank angelegt.</translation>
    </message>
    <message>
        <source>The database %1 holds tables this version of Filora does not know (%2): a newer version of Filora or another program made them.</source>
        <translation>Die Datenbank %1 enthält Tabellen, die diese Version von Filora nicht kennt (%2): Eine neuere Version von Filora oder ein anderes Programm hat sie angelegt.</translation>
    </message>
    <message>
        <source>The database %1 holds the tables of an archive without all their indexes and triggers: it is no whole office archive.</source>
        <translation>Die Datenbank %1 enthält die Tabellen eines Archivs ohne alle ihre Indizes und Trigger: Sie ist kein vollständiges Büroarchiv.</translation>
    </message>
    <message>
        <source>The archive was made on the server; the shared folder does not point to it yet: %1 Once that is mended, OK again joins it.</source>
        <translation>Das Archiv wurde auf dem Server angelegt; der gemeinsame Ordner verweist noch nicht darauf: %1 Sobald das behoben ist, tritt OK ihm erneut bei.</translation>
    </message>
</context>
<context>
    <name>filora::PageStrip</name>
    <message>
        <source>Rotate &amp;Left</source>
        <translation>Nach &amp;links drehen</translation>
    </message>
    <message>
        <source>&amp;Rotate Right</source>
        <translation>Nach &amp;rechts drehen</translation>
    </message>
    <message>
        <source>Move &amp;Earlier</source>
        <translation>Nach &amp;vorne verschieben</translation>
    </message>
    <message>
        <source>Move La&amp;ter</source>
        <translation>Nach &amp;hinten verschieben</translation>
    </message>
    <message>
        <source>&amp;Delete Page</source>
        <translation>&amp;Seite löschen</translation>
    </message>
</context>
<context>
    <name>filora::PasswordFile</name>
    <message>
        <source>A line break cannot be written into the password file &quot;%1&quot;.</source>
        <translation>Ein Zeilenumbruch kann nicht in die Passwortdatei „%1“ geschrieben werden.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; cannot be read: %2</source>
        <translation>Die Passwortdatei „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; cannot be made readable to its owner only.</source>
        <translation>Die Passwortdatei „%1“ kann nicht nur für ihren Besitzer lesbar gemacht werden.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is being written by another program. Please try again.</source>
        <translation>Die Passwortdatei „%1“ wird gerade von einem anderen Programm geschrieben. Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; cannot be locked for writing.</source>
        <translation>Die Passwortdatei „%1“ kann nicht zum Schreiben gesperrt werden.</translation>
    </message>
</context>
<context>
    <name>filora::PdfImport</name>
    <message>
        <source>&quot;%1&quot; is damaged: %2.</source>
        <translation>&quot;%1&quot; ist beschädigt: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be found.</source>
        <translation>&quot;%1&quot; wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file.</source>
        <translation>&quot;%1&quot; ist keine Datei.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2.</source>
        <translation>&quot;%1&quot; kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is empty.</source>
        <translation>&quot;%1&quot; ist leer.</translation>
    </message>
    <message>
        <source>a page without a size</source>
        <translation>eine Seite ohne Größe</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has a page of %2 x %3 pixels, too large to be brought in.</source>
        <translation>&quot;%1&quot; hat eine Seite mit %2 x %3 Pixeln, zu groß zum Übernehmen.</translation>
    </message>
    <message>
        <source>a page cannot be read</source>
        <translation>eine Seite kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it cannot be opened</source>
        <translation>sie kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be stored: %2</source>
        <translation>&quot;%1&quot; kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>it has no pages</source>
        <translation>sie hat keine Seiten</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is protected by a password.</source>
        <translation>&quot;%1&quot; ist durch ein Passwort geschützt.</translation>
    </message>
    <message>
        <source>The password of &quot;%1&quot; is not right.</source>
        <translation>Das Passwort von &quot;%1&quot; ist nicht richtig.</translation>
    </message>
    <message>
        <source>There is no file to bring in.</source>
        <translation>Es gibt keine Datei zum Übernehmen.</translation>
    </message>
    <message>
        <source>The document&apos;s pages cannot be read: %1</source>
        <translation>Die Seiten des Dokuments können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The document&apos;s pages cannot be read: %1.</source>
        <translation>Die Seiten des Dokuments können nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a PDF, JPEG, PNG or TIFF file.</source>
        <translation>&quot;%1&quot; ist keine PDF-, JPEG-, PNG- oder TIFF-Datei.</translation>
    </message>
    <message>
        <source>The document&apos;s PDF is damaged (%1); no pages can be added to it.</source>
        <translation>Die PDF-Datei des Dokuments ist beschädigt (%1); es können keine Seiten hinzugefügt werden.</translation>
    </message>
</context>
<context>
    <name>filora::PdfMerge</name>
    <message>
        <source>&quot;%1&quot; cannot be read as a PDF: %2.</source>
        <translation>&quot;%1&quot; kann nicht als PDF-Datei gelesen werden: %2.</translation>
    </message>
    <message>
        <source>No temporary folder can be made beside &quot;%1&quot;: %2.</source>
        <translation>Neben &quot;%1&quot; kann kein temporärer Ordner angelegt werden: %2.</translation>
    </message>
</context>
<context>
    <name>filora::PdfPages</name>
    <message>
        <source>The document&apos;s pages cannot be read: %1.</source>
        <translation>Die Seiten des Dokuments können nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The document&apos;s PDF is damaged (%1); its pages cannot be changed.</source>
        <translation>Die PDF-Datei des Dokuments ist beschädigt (%1); ihre Seiten können nicht geändert werden.</translation>
    </message>
    <message>
        <source>The document has no page %1.</source>
        <translation>Das Dokument hat keine Seite %1.</translation>
    </message>
    <message>
        <source>The only page of a document cannot be deleted.</source>
        <translation>Die einzige Seite eines Dokuments kann nicht gelöscht werden.</translation>
    </message>
</context>
<context>
    <name>filora::PdfWriter</name>
    <message>
        <source>The scanned page could not be compressed: %1.</source>
        <translation>Die gescannte Seite konnte nicht komprimiert werden: %1.</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>There is no scanned page to write.</source>
        <translation>Es gibt keine gescannte Seite zum Schreiben.</translation>
    </message>
    <message>
        <source>The scanned document could not be written: %1.</source>
        <translation>Das gescannte Dokument konnte nicht geschrieben werden: %1.</translation>
    </message>
    <message>
        <source>The scanner sent an incomplete page.</source>
        <translation>Der Scanner hat eine unvollständige Seite gesendet.</translation>
    </message>
    <message>
        <source>The scanned page is too large to be stored; choose a lower resolution.</source>
        <translation>Die gescannte Seite ist zu groß zum Speichern; wählen Sie eine geringere Auflösung.</translation>
    </message>
    <message>
        <source>The scanned page is too small to be stored; check the scan area and resolution.</source>
        <translation>Die gescannte Seite ist zu klein zum Speichern; prüfen Sie Scanbereich und Auflösung.</translation>
    </message>
</context>
<context>
    <name>filora::PreferencesFile</name>
    <message>
        <source>it is larger than %1 MiB</source>
        <translation>sie ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>its root element is &lt;%1&gt;, not &lt;%2&gt;</source>
        <translation>ihr Wurzelelement ist &lt;%1&gt;, nicht &lt;%2&gt;</translation>
    </message>
    <message>
        <source>its elements are nested deeper than %1 levels</source>
        <translation>ihre Elemente sind tiefer als %1 Ebenen verschachtelt</translation>
    </message>
    <message>
        <source>it is not XML (%1, line %2)</source>
        <translation>sie ist kein XML (%1, Zeile %2)</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>sie kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>it is not XML (%1)</source>
        <translation>sie ist kein XML (%1)</translation>
    </message>
    <message>
        <source>%1; it could not be moved aside: %2</source>
        <translation>%1; sie konnte nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>The preferences were not written: %1.</source>
        <translation>Die Einstellungen wurden nicht geschrieben: %1.</translation>
    </message>
    <message>
        <source>The preferences could not be written: %1.</source>
        <translation>Die Einstellungen konnten nicht geschrieben werden: %1.</translation>
    </message>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
</context>
<context>
    <name>filora::PrefsElement</name>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
</context>
<context>
    <name>filora::PreviewPane</name>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n Seite</numerusform>
            <numerusform>%n Seiten</numerusform>
        </translation>
    </message>
    <message>
        <source>The PDF file of this document is missing:
%1</source>
        <translation>Die PDF-Datei dieses Dokuments fehlt:
%1</translation>
    </message>
    <message>
        <source>The PDF file of this document is damaged and cannot be shown:
%1</source>
        <translation>Die PDF-Datei dieses Dokuments ist beschädigt und kann nicht angezeigt werden:
%1</translation>
    </message>
    <message>
        <source>The PDF file of this document needs a password:
%1</source>
        <translation>Die PDF-Datei dieses Dokuments braucht ein Passwort:
%1</translation>
    </message>
    <message>
        <source>The PDF file of this document has no pages:
%1</source>
        <translation>Die PDF-Datei dieses Dokuments hat keine Seiten:
%1</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Select a document to see its first page.</source>
        <translation>Wählen Sie ein Dokument, um seine erste Seite zu sehen.</translation>
    </message>
</context>
<context>
    <name>filora::QpdfFile</name>
    <message>
        <source>&quot;%1&quot; cannot be read: %2.</source>
        <translation>&quot;%1&quot; kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The document could not be written: %1.</source>
        <translation>Das Dokument konnte nicht geschrieben werden: %1.</translation>
    </message>
</context>
<context>
    <name>filora::RawQuery</name>
    <message>
        <source>Object invalid or no longer set.</source>
        <translation>Objekt ungültig oder nicht mehr festgelegt.</translation>
    </message>
</context>
<context>
    <name>filora::RecordNumber</name>
    <message>
        <source>No current record.</source>
        <translation>Kein aktueller Datensatz.</translation>
    </message>
</context>
<context>
    <name>filora::ReplacedFile</name>
    <message>
        <source>&quot;%1&quot; cannot be replaced: no copy of it can be kept meanwhile (%2).</source>
        <translation>&quot;%1&quot; kann nicht ersetzt werden: Solange kann keine Kopie davon aufbewahrt werden (%2).</translation>
    </message>
</context>
<context>
    <name>filora::Restore</name>
    <message>
        <source>The backup lacks &quot;%1&quot;.</source>
        <translation>In der Sicherung fehlt &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The backup&apos;s copy of &quot;%1&quot; is damaged (its SHA-256 is not the one recorded).</source>
        <translation>Die Kopie von &quot;%1&quot; in der Sicherung ist beschädigt (ihr SHA-256 ist nicht der gespeicherte).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a file, not a folder.</source>
        <translation>&quot;%1&quot; ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not empty: a backup is restored into a new, empty folder only, so that nothing there is overwritten.</source>
        <translation>&quot;%1&quot; ist nicht leer: Eine Sicherung wird nur in einen neuen, leeren Ordner wiederhergestellt, damit dort nichts überschrieben wird.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies inside the backup; restore into a folder outside it.</source>
        <translation>&quot;%1&quot; liegt in der Sicherung; stellen Sie in einen Ordner außerhalb davon wieder her.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Ordner &quot;%1&quot; kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1 Nothing can be restored without the database.</source>
        <translation>%1 Ohne die Datenbank kann nichts wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>The restore into &quot;%1&quot; was stopped before it was complete.</source>
        <translation>Die Wiederherstellung nach &quot;%1&quot; wurde vor ihrem Abschluss angehalten.</translation>
    </message>
    <message>
        <source>The backup does not list this document&apos;s PDF.</source>
        <translation>Die Sicherung führt die PDF-Datei dieses Dokuments nicht auf.</translation>
    </message>
    <message>
        <source>The restored database does not open: %1.</source>
        <translation>Die wiederhergestellte Datenbank lässt sich nicht öffnen: %1.</translation>
    </message>
    <message>
        <source>The backup in &quot;%1&quot; holds no PDF of document %2 (&quot;%3&quot;).</source>
        <translation>Die Sicherung in &quot;%1&quot; enthält keine PDF-Datei von Dokument %2 (&quot;%3&quot;).</translation>
    </message>
    <message>
        <source>The backup in &quot;%1&quot; holds another version of document %2&apos;s PDF than the one filed (their SHA-256 differ), so it is not put in its place.</source>
        <translation>Die Sicherung in &quot;%1&quot; enthält eine andere Fassung der PDF-Datei von Dokument %2 als die abgelegte (ihre SHA-256 unterscheiden sich), deshalb wird sie nicht an deren Stelle gesetzt.</translation>
    </message>
</context>
<context>
    <name>filora::ResultsModel</name>
    <message>
        <source>Text not read: %1</source>
        <translation>Text nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>filora::SaneAcquisition</name>
    <message>
        <source>The scanner sent an empty page.</source>
        <translation>Der Scanner hat eine leere Seite gesendet.</translation>
    </message>
    <message>
        <source>The scanner sent the page in a form that cannot be stored.</source>
        <translation>Der Scanner hat die Seite in einer Form gesendet, die nicht gespeichert werden kann.</translation>
    </message>
    <message>
        <source>The scanner sent an incomplete page.</source>
        <translation>Der Scanner hat eine unvollständige Seite gesendet.</translation>
    </message>
</context>
<context>
    <name>filora::SaneSession</name>
    <message>
        <source>The scanner is not available.</source>
        <translation>Der Scanner ist nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>filora::SaneStatus</name>
    <message>
        <source>The scanner does not support this operation.</source>
        <translation>Der Scanner unterstützt diesen Vorgang nicht.</translation>
    </message>
    <message>
        <source>The scan was cancelled.</source>
        <translation>Der Scan wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Scanner is busy.</source>
        <translation>Der Scanner ist belegt.</translation>
    </message>
    <message>
        <source>The scanner did not accept the settings.</source>
        <translation>Der Scanner hat die Einstellungen nicht angenommen.</translation>
    </message>
    <message>
        <source>The scanner sent no more data.</source>
        <translation>Der Scanner hat keine weiteren Daten gesendet.</translation>
    </message>
    <message>
        <source>Document feeder jammed.</source>
        <translation>Papierstau im Dokumenteneinzug.</translation>
    </message>
    <message>
        <source>Document feeder out of documents.</source>
        <translation>Der Dokumenteneinzug ist leer.</translation>
    </message>
    <message>
        <source>Scanner cover is open.</source>
        <translation>Die Scannerabdeckung ist offen.</translation>
    </message>
    <message>
        <source>Error during device I/O.</source>
        <translation>Fehler bei der Ein-/Ausgabe des Geräts.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Nicht genug Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>Access to the scanner was denied.</source>
        <translation>Der Zugriff auf den Scanner wurde verweigert.</translation>
    </message>
    <message>
        <source>The scanner is warming up; try again in a moment.</source>
        <translation>Der Scanner wärmt sich auf; versuchen Sie es gleich noch einmal.</translation>
    </message>
    <message>
        <source>The scanner is locked for transport; unlock it and try again.</source>
        <translation>Der Scanner ist für den Transport verriegelt; entriegeln Sie ihn und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The scanner reported an unknown error (%1).</source>
        <translation>Der Scanner hat einen unbekannten Fehler gemeldet (%1).</translation>
    </message>
</context>
<context>
    <name>filora::ScanMode</name>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Line art</source>
        <translation>Strichzeichnung</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Graustufen</translation>
    </message>
</context>
<context>
    <name>filora::ScanProgressDialog</name>
    <message>
        <source>Scanning</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Seite %1</translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) scanned, %1</source>
        <translation>
            <numerusform>%n Seite gescannt, %1</numerusform>
            <numerusform>%n Seiten gescannt, %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>Wird abgebrochen…</translation>
    </message>
</context>
<context>
    <name>filora::ScanSettingsDialog</name>
    <message>
        <source>Scan settings</source>
        <translation>Scaneinstellungen</translation>
    </message>
    <message>
        <source>S&amp;ource:</source>
        <translation>&amp;Quelle:</translation>
    </message>
    <message>
        <source>Colour &amp;mode:</source>
        <translation>&amp;Farbmodus:</translation>
    </message>
    <message>
        <source>&amp;Resolution:</source>
        <translation>&amp;Auflösung:</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Scannen</translation>
    </message>
</context>
<context>
    <name>filora::SchemaUpgrade</name>
    <message>
        <source>The database %1 lacks tables, indexes or triggers of the archive.</source>
        <translation>Der Datenbank %1 fehlen Tabellen, Indizes oder Trigger des Archivs.</translation>
    </message>
</context>
<context>
    <name>filora::ServerAddress</name>
    <message>
        <source>&quot;%1&quot; is no PostgreSQL connection URI (postgresql://...).</source>
        <translation>&quot;%1&quot; ist keine PostgreSQL-Verbindungs-URI (postgresql://...).</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
    <message>
        <source>The connection URI &quot;%1&quot; cannot be read: %2</source>
        <translation>Die Verbindungs-URI &quot;%1&quot; kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The connection URI holds a password. Put the password in the file ~/.pgpass instead, so that it is written down nowhere else.</source>
        <translation>Die Verbindungs-URI enthält ein Passwort. Tragen Sie das Passwort stattdessen in die Datei ~/.pgpass ein, damit es nirgends sonst aufgeschrieben ist.</translation>
    </message>
    <message>
        <source>The connection URI names no valid port: &quot;%1&quot;.</source>
        <translation>Die Verbindungs-URI nennt keinen gültigen Port: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The connection URI&apos;s value &quot;%1&quot; holds a semicolon, which the database driver cannot pass on.</source>
        <translation>Der Wert &quot;%1&quot; der Verbindungs-URI enthält ein Semikolon, das der Datenbanktreiber nicht weitergeben kann.</translation>
    </message>
    <message>
        <source>The connection URI &quot;%1&quot; names no database.</source>
        <translation>Die Verbindungs-URI &quot;%1&quot; nennt keine Datenbank.</translation>
    </message>
    <message>
        <source>the default server</source>
        <translation>der Standardserver</translation>
    </message>
    <message>
        <source>%1 on %2:%3</source>
        <translation>%1 auf %2:%3</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 auf %2</translation>
    </message>
    <message>
        <source>The connection URI gives the parameter &quot;%1&quot;, which Filora does not accept: only the server&apos;s address, port, database, user, TLS files and mode, timeouts, keepalives, application name and target session attributes may be given.</source>
        <translation>Die Verbindungs-URI gibt den Parameter „%1“ an, den Filora nicht annimmt: Nur Adresse, Port, Datenbank und Benutzer des Servers, TLS-Dateien und -Modus, Zeitlimits, Keepalives, Anwendungsname und Zielsitzungsattribute dürfen angegeben werden.</translation>
    </message>
    <message>
        <source>The connection URI names several servers (&quot;%1&quot;). Filora connects to one server only, so that every desk files into the same database: please give just one host and port.</source>
        <translation>Die Verbindungs-URI nennt mehrere Server („%1“). Filora verbindet sich nur mit einem Server, damit jeder Arbeitsplatz in dieselbe Datenbank ablegt: Bitte geben Sie nur einen Host und Port an.</translation>
    </message>
    <message>
        <source>The Host field &quot;%1&quot; ends in a port: please give the server&apos;s name or address there, and its port in the Port field.</source>
        <translation>Das Feld Host „%1“ endet mit einem Port: Bitte geben Sie dort den Namen oder die Adresse des Servers an und seinen Port im Feld Port.</translation>
    </message>
    <message>
        <source>The Host field &quot;%1&quot; names more than one server: please give just one name, address or socket folder.</source>
        <translation>Das Feld Host „%1“ nennt mehr als einen Server: Bitte geben Sie nur einen Namen, eine Adresse oder einen Socket-Ordner an.</translation>
    </message>
    <message>
        <source>The Port field holds no port from 1 to 65535.</source>
        <translation>Das Feld Port enthält keinen Port von 1 bis 65535.</translation>
    </message>
    <message>
        <source>The Database field is empty.</source>
        <translation>Das Feld Datenbank ist leer.</translation>
    </message>
</context>
<context>
    <name>filora::ServerPointer</name>
    <message>
        <source>The file &quot;%1&quot; cannot be read.</source>
        <translation>Die Datei &quot;%1&quot; kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; names no database server: %2</source>
        <translation>Die Datei &quot;%1&quot; nennt keinen Datenbankserver: %2</translation>
    </message>
</context>
<context>
    <name>filora::ServerStatus</name>
    <message>
        <source>Archive on %1, encrypted</source>
        <translation>Archiv auf %1, verschlüsselt</translation>
    </message>
    <message>
        <source>Archive on %1, not encrypted</source>
        <translation>Archiv auf %1, nicht verschlüsselt</translation>
    </message>
    <message>
        <source>The connection to the database server uses TLS.</source>
        <translation>Die Verbindung zum Datenbankserver verwendet TLS.</translation>
    </message>
    <message>
        <source>The connection to the database server is not encrypted: the server offers no TLS, or the connection is a local socket.</source>
        <translation>Die Verbindung zum Datenbankserver ist nicht verschlüsselt: Der Server bietet kein TLS an, oder die Verbindung ist ein lokaler Socket.</translation>
    </message>
    <message>
        <source>Archive on %1, not connected</source>
        <translation>Archiv auf %1, nicht verbunden</translation>
    </message>
    <message>
        <source>The database server cannot be reached now. Filora connects again at its next read or write.</source>
        <translation>Der Datenbankserver ist gerade nicht erreichbar. Filora verbindet sich beim nächsten Lesen oder Schreiben erneut.</translation>
    </message>
</context>
<context>
    <name>filora::StagedFile</name>
    <message>
        <source>There is not enough space on the disk to write &quot;%1&quot;.</source>
        <translation>Auf dem Datenträger ist nicht genug Platz, um &quot;%1&quot; zu schreiben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: the folder is read-only or you may not write to it.</source>
        <translation>&quot;%1&quot; kann nicht geschrieben werden: Der Ordner ist schreibgeschützt, oder Sie dürfen nicht hineinschreiben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written: %2.</source>
        <translation>&quot;%1&quot; konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not written.</source>
        <translation>&quot;%1&quot; wurde nicht geschrieben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written completely (%2 of %3 bytes).</source>
        <translation>&quot;%1&quot; konnte nicht vollständig geschrieben werden (%2 von %3 Byte).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not written completely.</source>
        <translation>&quot;%1&quot; wurde nicht vollständig geschrieben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.</source>
        <translation>&quot;%1&quot; existiert bereits.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written.</source>
        <translation>&quot;%1&quot; konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2.</source>
        <translation>&quot;%1&quot; kann nicht gelesen werden: %2.</translation>
    </message>
</context>
<context>
    <name>filora::TagMatchChoice</name>
    <message>
        <source>any of these tags</source>
        <translation>eines dieser Schlagwörter</translation>
    </message>
    <message>
        <source>all of these tags</source>
        <translation>alle diese Schlagwörter</translation>
    </message>
    <message>
        <source>none of these tags</source>
        <translation>keines dieser Schlagwörter</translation>
    </message>
    <message>
        <source>Which documents the tags below find, within the dates</source>
        <translation>Welche Dokumente die Schlagwörter unten finden, innerhalb der Daten</translation>
    </message>
</context>
<context>
    <name>filora::TagMergeDialog</name>
    <message>
        <source>Merge Tags</source>
        <translation>Schlagwörter zusammenführen</translation>
    </message>
    <message>
        <source>Merge the tag &quot;%1&quot; &amp;into:</source>
        <translation>Das Schlagwort &quot;%1&quot; zusammenführen &amp;mit:</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n document(s))</source>
        <translation>
            <numerusform>%1 (%n Dokument)</numerusform>
            <numerusform>%1 (%n Dokumente)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::TagPicker</name>
    <message>
        <source>Enter or Select</source>
        <translation>Eingeben oder wählen</translation>
    </message>
</context>
<context>
    <name>filora::TagsDialog</name>
    <message>
        <source>Please select valid record from the list below.</source>
        <translation>Bitte wählen Sie einen gültigen Eintrag aus der Liste unten.</translation>
    </message>
    <message>
        <source>Cannot find record: %1</source>
        <translation>Datensatz nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Add New</source>
        <translation>Neu anlegen</translation>
    </message>
    <message>
        <source>Tag Maintenance</source>
        <translation>Schlagwörter verwalten</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Schlagwörter</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>At most 15 characters</source>
        <translation>Höchstens 15 Zeichen</translation>
    </message>
    <message>
        <source>A tag name has at most 15 characters.</source>
        <translation>Ein Schlagwort hat höchstens 15 Zeichen.</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save and &amp;New</source>
        <translation>Speichern &amp;und neu</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1</source>
        <translation>Möchten Sie %1 wirklich löschen</translation>
    </message>
    <message>
        <source>Editing %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>Please enter a valid description</source>
        <translation>Bitte geben Sie eine gültige Beschreibung ein</translation>
    </message>
    <message>
        <source>Cannot Update</source>
        <translation>Aktualisieren nicht möglich</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation>&amp;Zusammenführen</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumente</translation>
    </message>
    <message>
        <source>There is no other tag to merge &quot;%1&quot; into.</source>
        <translation>Es gibt kein anderes Schlagwort, mit dem &quot;%1&quot; zusammengeführt werden könnte.</translation>
    </message>
    <message numerus="yes">
        <source>Merge the tag &quot;%1&quot; into &quot;%2&quot;? The %n document(s) carrying &quot;%1&quot; will carry &quot;%2&quot; instead, and &quot;%1&quot; will be gone.</source>
        <translation>
            <numerusform>Das Schlagwort &quot;%1&quot; mit &quot;%2&quot; zusammenführen? Das Dokument mit &quot;%1&quot; trägt dann stattdessen &quot;%2&quot;, und &quot;%1&quot; verschwindet.</numerusform>
            <numerusform>Das Schlagwort &quot;%1&quot; mit &quot;%2&quot; zusammenführen? Die %n Dokumente mit &quot;%1&quot; tragen dann stattdessen &quot;%2&quot;, und &quot;%1&quot; verschwindet.</numerusform>
        </translation>
    </message>
    <message>
        <source>&quot;%1&quot; was merged into &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; wurde mit &quot;%2&quot; zusammengeführt.</translation>
    </message>
    <message>
        <source>Sort by name</source>
        <translation>Nach Name sortieren</translation>
    </message>
    <message>
        <source>Sort by documents</source>
        <translation>Nach Dokumenten sortieren</translation>
    </message>
</context>
<context>
    <name>filora::TextReadingStatus</name>
    <message>
        <source>Reading text: %1 of %2 (paused)</source>
        <translation>Text wird gelesen: %1 von %2 (angehalten)</translation>
    </message>
    <message>
        <source>Reading text: %1 of %2</source>
        <translation>Text wird gelesen: %1 von %2</translation>
    </message>
    <message>
        <source>Res&amp;ume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Pa&amp;use</source>
        <translation>Pa&amp;use</translation>
    </message>
    <message>
        <source>Go on reading the documents&apos; text</source>
        <translation>Das Lesen der Dokumenttexte fortsetzen</translation>
    </message>
    <message>
        <source>Pause reading the documents&apos; text</source>
        <translation>Das Lesen der Dokumenttexte anhalten</translation>
    </message>
</context>
<context>
    <name>filora::Verification</name>
    <message>
        <source>The check was stopped before it read every file.</source>
        <translation>Die Prüfung wurde angehalten, bevor sie jede Datei gelesen hatte.</translation>
    </message>
    <message>
        <source>The file is missing.</source>
        <translation>Die Datei fehlt.</translation>
    </message>
    <message>
        <source>The file has %1 bytes instead of %2: it changed or was cut short.</source>
        <translation>Die Datei hat %1 Byte statt %2: Sie wurde verändert oder gekürzt.</translation>
    </message>
    <message>
        <source>The file&apos;s content is not what was recorded (its SHA-256 differs): it changed or was cut short.</source>
        <translation>Der Inhalt der Datei ist nicht der gespeicherte (ihr SHA-256 weicht ab): Sie wurde verändert oder gekürzt.</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; does not exist.</source>
        <translation>Der Sicherungsordner &quot;%1&quot; existiert nicht.</translation>
    </message>
    <message>
        <source>The database copy holds %1 documents; the manifest says %2.</source>
        <translation>Die Kopie der Datenbank enthält %1 Dokumente; laut Manifest sind es %2.</translation>
    </message>
    <message>
        <source>The database copy does not open: %1.</source>
        <translation>Die Kopie der Datenbank lässt sich nicht öffnen: %1.</translation>
    </message>
</context>
<context>
    <name>filora::WordsField</name>
    <message>
        <source>Words on the page</source>
        <translation>Wörter auf der Seite</translation>
    </message>
</context>
<context>
    <name>filora::errorReport</name>
    <message>
        <source> has encountered a problem. We are sorry for the inconvenience.</source>
        <translation> ist auf ein Problem gestoßen. Wir bitten, die Unannehmlichkeiten zu entschuldigen.</translation>
    </message>
    <message>
        <source>%1 cannot go on after the error above and will now close. (%2)</source>
        <translation>%1 kann nach dem obigen Fehler nicht weiterarbeiten und wird jetzt beendet. (%2)</translation>
    </message>
</context>
</TS>
