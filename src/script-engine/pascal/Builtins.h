// The routines every Pascal-syntax script can call without declaring them (strings, numbers,
// sets, memory blocks, folders and the file routines), registered in the registry private to the
// language's runner class, and the registration of the language itself.
//
// Memory that scripts allocate is a table of blocks the engine owns: a script's pointer variable
// holds a block's handle (a positive Integer, never reused; 0 is nil), and every routine that
// reaches the memory checks the handle and the size against the block. No routine takes a
// number a script made up as an address.
#pragma once

#include <span>

#include "base/Forward.h"

namespace qw {

class TObjectParamListItem;

/// Registers RunnerClass for the extensions "pas" and "scrpas" under the name "QuillPascal".
void RegisterQuillPascalLanguage(TClass RunnerClass);
/// Registers the general routines for RunnerClass, then the file routines.
void RegisterBuiltins(TClass RunnerClass);
/// Registers the file routines for RunnerClass, in alphabetical order.
void RegisterFileRoutines(TClass RunnerClass);

/// A new block of Size zero bytes; 0 (nil) for Size 0. Raises ERangeError for a negative size.
Integer NewScriptBlock(Integer Size);
/// Frees the block; 0 is ignored. Raises EInvalidPointer for a handle that names no block.
void FreeScriptBlock(Integer Handle);
/// Resizes the block (new bytes are zero) and answers its handle: from 0 a new block is made,
/// to size 0 the block is freed and 0 answered.
Integer ResizeScriptBlock(Integer Handle, Integer Size);
/// The bytes of a live block. Raises EInvalidPointer for 0 and for a handle that names none.
std::span<Byte> ScriptBlock(Integer Handle);
/// True when Handle names a live block.
bool IsScriptBlock(Integer Handle);
/// The number of live blocks.
Integer ScriptBlockCount();
/// Frees every block (the engine's shut-down).
void FreeScriptBlocks();

}  // namespace qw
