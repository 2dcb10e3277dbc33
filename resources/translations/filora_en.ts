<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DeleteQuestion</name>
    <message numerus="yes">
        <source>Are you sure you want to delete these %n documents? There is NO UNDO !</source>
        <translation>
            <numerusform>Are you sure you want to delete these %n documents? There is NO UNDO !</numerusform>
            <numerusform>Are you sure you want to delete these %n documents? There is NO UNDO !</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete, &amp;keep the PDF file(s)</source>
        <translation>
            <numerusform>Delete, &amp;keep the PDF file</numerusform>
            <numerusform>Delete, &amp;keep the PDF files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete, move the PDF file(s) to the &amp;trash</source>
        <translation>
            <numerusform>Delete, move the PDF file to the &amp;trash</numerusform>
            <numerusform>Delete, move the PDF files to the &amp;trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) could not go to the trash, as their volume has none; they stay where they are:</source>
        <translation>
            <numerusform>%n PDF file could not go to the trash, as their volume has none; they stay where they are:</numerusform>
            <numerusform>%n PDF files could not go to the trash, as their volume has none; they stay where they are:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) stay where they are, as another document still names them:</source>
        <translation>
            <numerusform>%n PDF file stays where it is, as another document still names it:</numerusform>
            <numerusform>%n PDF files stay where they are, as another document still names them:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ShortList</name>
    <message numerus="yes">
        <source>and %n more.</source>
        <translation>
            <numerusform>and %n more.</numerusform>
            <numerusform>and %n more.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::Application</name>
    <message numerus="yes">
        <source>%1 kept %n scans that were not saved when it last ended unexpectedly, in %2</source>
        <translation>
            <numerusform>%1 kept %n scan that was not saved when it last ended unexpectedly, in %2</numerusform>
            <numerusform>%1 kept %n scans that were not saved when it last ended unexpectedly, in %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::ArchiveCheckWindow</name>
    <message numerus="yes">
        <source>The check found %n thing(s) to look at.</source>
        <translation>
            <numerusform>The check found %n thing to look at.</numerusform>
            <numerusform>The check found %n things to look at.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stored PDF(s) read and found whole.</source>
        <translation>
            <numerusform>%n stored PDF read and found whole.</numerusform>
            <numerusform>%n stored PDFs read and found whole.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF hash(es) recorded.</source>
        <translation>
            <numerusform>%n PDF hash recorded.</numerusform>
            <numerusform>%n PDF hashes recorded.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF(s) without a recorded hash: the database cannot be written.</source>
        <translation>
            <numerusform>%n PDF without a recorded hash: the database cannot be written.</numerusform>
            <numerusform>%n PDFs without a recorded hash: the database cannot be written.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) filed.</source>
        <translation>
            <numerusform>%n document filed.</numerusform>
            <numerusform>%n documents filed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n PDF file(s) that no document names to the trash? No keeps them.</source>
        <translation>
            <numerusform>Move %n PDF file that no document names to the trash? No keeps them.</numerusform>
            <numerusform>Move %n PDF files that no document names to the trash? No keeps them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n PDF file(s) moved to the trash.</source>
        <translation>
            <numerusform>%n PDF file moved to the trash.</numerusform>
            <numerusform>%n PDF files moved to the trash.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The PDFs of %n document(s) restored from the backup.</source>
        <translation>
            <numerusform>The PDFs of %n document restored from the backup.</numerusform>
            <numerusform>The PDFs of %n documents restored from the backup.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recording the SHA-256 of the PDFs filed without one: %n read...</source>
        <translation>
            <numerusform>Recording the SHA-256 of the PDFs filed without one: %n read...</numerusform>
            <numerusform>Recording the SHA-256 of the PDFs filed without one: %n read...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::BulkActions</name>
    <message numerus="yes">
        <source>&amp;Tag to add to %n document(s):</source>
        <translation>
            <numerusform>&amp;Tag to add to %n document:</numerusform>
            <numerusform>&amp;Tag to add to %n documents:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Tag &apos;%1&apos; added to %n document(s).</source>
        <translation>
            <numerusform>Tag &apos;%1&apos; added to %n document.</numerusform>
            <numerusform>Tag &apos;%1&apos; added to %n documents.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Tag to remove from %n document(s):</source>
        <translation>
            <numerusform>&amp;Tag to remove from %n document:</numerusform>
            <numerusform>&amp;Tag to remove from %n documents:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Tag &apos;%1&apos; removed from %n document(s).</source>
        <translation>
            <numerusform>Tag &apos;%1&apos; removed from %n document.</numerusform>
            <numerusform>Tag &apos;%1&apos; removed from %n documents.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Date of %n document(s):</source>
        <translation>
            <numerusform>&amp;Date of %n document:</numerusform>
            <numerusform>&amp;Date of %n documents:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Date %1 set on %n document(s).</source>
        <translation>
            <numerusform>Date %1 set on %n document.</numerusform>
            <numerusform>Date %1 set on %n documents.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) already as asked.</source>
        <translation>
            <numerusform>%n document already as asked.</numerusform>
            <numerusform>%n documents already as asked.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) kept the tag, as it is their only one:</source>
        <translation>
            <numerusform>%n document kept the tag, as it is their only one:</numerusform>
            <numerusform>%n documents kept the tag, as it is their only one:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last change undone on %n document(s).</source>
        <translation>
            <numerusform>Last change undone on %n document.</numerusform>
            <numerusform>Last change undone on %n documents.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) no longer there.</source>
        <translation>
            <numerusform>%n document no longer there.</numerusform>
            <numerusform>%n documents no longer there.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) changed since, kept as they are.</source>
        <translation>
            <numerusform>%n document changed since, kept as it is.</numerusform>
            <numerusform>%n documents changed since, kept as they are.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::Desktop</name>
    <message numerus="yes">
        <source>No file manager on this computer could show the file(s):</source>
        <translation>
            <numerusform>No file manager on this computer could show the file:</numerusform>
            <numerusform>No file manager on this computer could show the files:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::DocumentDialog</name>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot; is already filed as &quot;%2&quot; (%3). %n more document(s) hold it too. File it again?</source>
        <translation>
            <numerusform>&quot;%1&quot; is already filed as &quot;%2&quot; (%3). One more document holds it too. File it again?</numerusform>
            <numerusform>&quot;%1&quot; is already filed as &quot;%2&quot; (%3). %n more documents hold it too. File it again?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Discard the %n scanned page(s)?</source>
        <translation>
            <numerusform>Discard the scanned page?</numerusform>
            <numerusform>Discard the %n scanned pages?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::DocumentExporter</name>
    <message numerus="yes">
        <source>%n document(s) merged into &quot;%1&quot;.</source>
        <translation>
            <numerusform>%n document merged into &quot;%1&quot;.</numerusform>
            <numerusform>%n documents merged into &quot;%1&quot;.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) exported to &quot;%1&quot;.</source>
        <translation>
            <numerusform>%n document exported to &quot;%1&quot;.</numerusform>
            <numerusform>%n documents exported to &quot;%1&quot;.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::ExportDialog</name>
    <message numerus="yes">
        <source>The %n &amp;selected document(s)</source>
        <translation>
            <numerusform>The %n &amp;selected document</numerusform>
            <numerusform>The %n &amp;selected documents</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;All %n document(s) found</source>
        <translation>
            <numerusform>&amp;All %n document found</numerusform>
            <numerusform>&amp;All %n documents found</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::FileDrop</name>
    <message numerus="yes">
        <source>These were left out:</source>
        <translation>
            <numerusform>This was left out:</numerusform>
            <numerusform>These were left out:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %Ln more.</source>
        <translation>
            <numerusform>and %Ln more.</numerusform>
            <numerusform>and %Ln more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the %Ln folder(s)</source>
        <comment>after &quot;in&quot;</comment>
        <translation>
            <numerusform>the %Ln folder</numerusform>
            <numerusform>the %Ln folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Make a document of each of the %Ln file(s) in %1?</source>
        <translation>
            <numerusform>Make a document of each of the %Ln file in %1?</numerusform>
            <numerusform>Make a document of each of the %Ln files in %1?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Make a document of each of the %Ln file(s) (those in %1 and %2 more)?</source>
        <translation>
            <numerusform>Make a document of each of the %Ln file (those in %1 and %2 more)?</numerusform>
            <numerusform>Make a document of each of the %Ln files (those in %1 and %2 more)?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No: one document of all %Ln file(s).</source>
        <translation>
            <numerusform>No: one document of all %Ln file.</numerusform>
            <numerusform>No: one document of all %Ln files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln hidden file(s) or folder(s)</source>
        <translation>
            <numerusform>%Ln hidden file or folder</numerusform>
            <numerusform>%Ln hidden files or folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) of other kinds</source>
        <translation>
            <numerusform>%Ln file of other kinds</numerusform>
            <numerusform>%Ln files of other kinds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There are %Ln file(s) in %1, sub-folders included. Look through them all for PDFs and pictures to import?</source>
        <translation>
            <numerusform>There are %Ln file in %1, sub-folders included. Look through them all for PDFs and pictures to import?</numerusform>
            <numerusform>There are %Ln files in %1, sub-folders included. Look through them all for PDFs and pictures to import?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::MainWindow</name>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>tag(s): %1</source>
        <translation>
            <numerusform>tag: %1</numerusform>
            <numerusform>tags: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Filed %n documents; the last: %1</source>
        <translation>
            <numerusform>Filed %n document; the last: %1</numerusform>
            <numerusform>Filed %n documents; the last: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The text of %Ln document(s) is read again.</source>
        <translation>
            <numerusform>The text of %Ln document is read again.</numerusform>
            <numerusform>The text of %Ln documents is read again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot; was not filed. Skip this file and go on with the next %Ln?</source>
        <translation>
            <numerusform>&quot;%1&quot; was not filed. Skip this file and go on with the next one?</numerusform>
            <numerusform>&quot;%1&quot; was not filed. Skip this file and go on with the next %Ln?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 found %n PDF file(s) in the archive that no document names. Do you want to file them now?</source>
        <translation>
            <numerusform>%1 found a PDF file in the archive that no document names. Do you want to file it now?</numerusform>
            <numerusform>%1 found %n PDF files in the archive that no document names. Do you want to file them now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Open %n documents?</source>
        <translation>
            <numerusform>Open %n documents?</numerusform>
            <numerusform>Open %n documents?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Show %n documents in the file manager?</source>
        <translation>
            <numerusform>Show %n document in the file manager?</numerusform>
            <numerusform>Show %n documents in the file manager?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::MigrateCommand</name>
    <message numerus="yes">
        <source>%1: %n row(s) copied and compared</source>
        <translation>
            <numerusform>%1: %n row copied and compared</numerusform>
            <numerusform>%1: %n rows copied and compared</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::PreviewPane</name>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::ScanProgressDialog</name>
    <message numerus="yes">
        <source>%n page(s) scanned, %1</source>
        <translation>
            <numerusform>%n page scanned, %1</numerusform>
            <numerusform>%n pages scanned, %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::TagMergeDialog</name>
    <message numerus="yes">
        <source>%1 (%n document(s))</source>
        <translation>
            <numerusform>%1 (%n document)</numerusform>
            <numerusform>%1 (%n documents)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>filora::TagsDialog</name>
    <message numerus="yes">
        <source>Merge the tag &quot;%1&quot; into &quot;%2&quot;? The %n document(s) carrying &quot;%1&quot; will carry &quot;%2&quot; instead, and &quot;%1&quot; will be gone.</source>
        <translation>
            <numerusform>Merge the tag &quot;%1&quot; into &quot;%2&quot;? The %n document carrying &quot;%1&quot; will carry &quot;%2&quot; instead, and &quot;%1&quot; will be gone.</numerusform>
            <numerusform>Merge the tag &quot;%1&quot; into &quot;%2&quot;? The %n documents carrying &quot;%1&quot; will carry &quot;%2&quot; instead, and &quot;%1&quot; will be gone.</numerusform>
        </translation>
    </message>
</context>
</TS>
