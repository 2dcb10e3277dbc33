#pragma once

namespace filora {

class Desktop;
class FilePicker;
class FolderPicker;
class Messages;
class Windows;

// The places where the program meets the person and the desktop. The program passes the real
// ones to every window it makes; tests pass recorders.
struct Seams
{
    Messages &messages;
    Desktop &desktop;
    FolderPicker &folderPicker;
    FilePicker &filePicker;
    Windows &windows;
};

} // namespace filora
