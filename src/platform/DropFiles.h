// Files dropped on a window, as the shell hands them over: a window that accepts them
// (DragAcceptFiles) receives WM_DROPFILES with a drop handle, reads the names from it and
// releases it with DragFinish. InjectDropFiles plays the shell's part for tests and the host.
#pragma once

#include <string>
#include <vector>

#include "platform/Forward.h"
#include "platform/Geometry.h"

namespace qw {

using HDROP = NativeUInt;

/// Sets or clears the window's WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND Wnd, BOOL Accept);
/// With Index 0xFFFFFFFF the number of files; otherwise copies file Index (UTF-8, cut to Size - 1
/// bytes and terminated) and answers its length without the zero; with no buffer only the length.
/// 0 for an unknown handle or index.
UINT DragQueryFile(HDROP Drop, UINT Index, char* Buffer, UINT Size);
/// The drop point in the client coordinates of the window dropped on; false for an unknown handle.
BOOL DragQueryPoint(HDROP Drop, TPoint* Point);
/// Releases the drop handle.
void DragFinish(HDROP Drop);
/// The number of drop handles not released yet.
size_t OpenDropHandles();
/// Drops Files at a client point of Wnd: when the window accepts files it is sent WM_DROPFILES
/// with a new drop handle (its to release); false when it does not accept them.
bool InjectDropFiles(HWND Wnd, const std::vector<std::string>& Files, TPoint Client);

}  // namespace qw
