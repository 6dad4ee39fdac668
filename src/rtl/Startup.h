// The run-time library's unit start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). They are declared here alone, for the table and the tests that start
// units themselves.
#pragma once

namespace qw {

/// Binds the host's procedures and creates the list of pending synchronisation objects.
void Initialize_ClientProcs();
/// Withdraws every pending synchronisation object from the host.
void Finalize_ClientProcs();
/// Binds the host's file-system procedures; Finalize_VFSAPI sets them back to nil.
void Initialize_VFSAPI();
void Finalize_VFSAPI();
/// Binds the host procedures (once) and fetches the client.
void Initialize_RT_ClientServerInterface();
/// Frees the module-wide parameter cache.
void Finalize_Rt_Param();
/// Reads the fractional digits from the PCB editor's options.
void Initialize_RT_PCBProcs();
/// Releases the shared service objects.
void Finalize_RT_PCBProcs();
/// Starts the runtime's free routines: forgets the cached preference locations and binds the
/// host's cursor procedures. Finalize_Rt_Util frees the runtime's lists and caches.
void Initialize_Rt_Util();
void Finalize_Rt_Util();
/// Registers the zip library the zip wrapper loads; Finalize_XCeedApi takes it away.
void Initialize_XCeedApi();
void Finalize_XCeedApi();
/// Frees the shared image list and its cache of document kinds.
void Finalize_Images();
/// Forgets the forms key and the component pack's keys.
void Finalize_Rt_Util_Windows();
/// Sets the component pack's keys below the current product key.
void Initialize_RT_VHDLSynthesis();
/// Binds the PCB editor's entry points when its module is loaded; Finalize forgets them.
void Initialize_RT_PCBApi();
void Finalize_RT_PCBApi();
/// Installs the module-creation and module-destruction hooks that make and free the recent and
/// favourite filter expressions; Finalize takes them back.
void Initialize_RT_FilterExpressions();
void Finalize_RT_FilterExpressions();
/// Frees the navigation pop-up.
void Finalize_RT_NavigationPanel();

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
