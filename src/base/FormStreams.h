// Form streams in text and binary form, and components loaded from resources.
#pragma once

#include "base/Object.h"

namespace qw {

class TStream;
class TComponent;

enum TStreamOriginalFormat : Byte { sofUnknown, sofBinary, sofText, sofUTF8Text };

/// Text form ("object Form1: TForm1 ... end") to binary form ("TPF0..."). Syntax errors raise
/// EParserError with the line.
void ObjectTextToBinary(TStream* Input, TStream* Output);
/// Binary form to text form. Damaged input raises EReadError with the offset.
void ObjectBinaryToText(TStream* Input, TStream* Output);
/// The same behind a resource header.
void ObjectResourceToText(TStream* Input, TStream* Output);
/// Text form to binary form behind a resource header named after the root's class.
void ObjectTextToResource(TStream* Input, TStream* Output);
/// What the stream holds from its position on; the position stays.
TStreamOriginalFormat TestStreamFormat(TStream* Stream);

/// Reads the form resource ResName (binary, registered with RegisterResource) into Instance, or
/// into a new component when Instance is nil. Raises EResNotFound when there is none.
TComponent* ReadComponentRes(std::string_view ResName, TComponent* Instance);
/// Reads the form resource of each class from RootAncestor's child down to Instance's class
/// (those that have one), so that a derived form gets its ancestors' components first; answers
/// whether any was found.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

}  // namespace qw
