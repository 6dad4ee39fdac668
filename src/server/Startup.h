// The server framework's unit start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). They are declared here alone, for the table and the tests that start
// units themselves.
#pragma once

namespace qw {

/// Makes the module's safecall failures carry the library's file name; Finalize puts the
/// previous raise hook back.
void Initialize_RT_ServerImplementation();
void Finalize_RT_ServerImplementation();
/// Fits the class library to the host: translated form texts, host fonts, centred message dialogs,
/// old system colours, errors handed to the host, the application's exception and hint handlers
/// and the forms key of stored placements. Finalize_Rt_forms takes the hooks back.
void Initialize_Rt_forms();
void Finalize_Rt_forms();

}  // namespace qw
