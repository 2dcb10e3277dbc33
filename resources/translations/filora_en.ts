<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
</TS>
