/* The run program's own copies of the C++ runtime's objects that the engine's tables point at.
 *
 * Every type-information object of the engine points at one of the runtime library's virtual
 * tables of type information, and every abstract class's virtual table at its handler of pure
 * calls. The program is position-dependent, but its code is compiled position-independent, so the
 * linker leaves each such pointer (some three thousand, on two hundred pages) for the loader to
 * write at start. A reference from position-dependent code, as here, makes the linker copy these
 * objects into the program (and give the function its one address in the program): the pointers
 * are then final in the file, and the runtime library uses the program's copies, as it does for
 * any program compiled position-dependent. Nothing calls this function. */
extern char _ZTVN10__cxxabiv117__class_type_infoE[];
extern char _ZTVN10__cxxabiv120__si_class_type_infoE[];
extern char _ZTVN10__cxxabiv121__vmi_class_type_infoE[];
extern char _ZTVN10__cxxabiv119__pointer_type_infoE[];
extern char _ZTVN10__cxxabiv120__function_type_infoE[];
extern void __cxa_pure_virtual(void);

void* QuillworkAbiCopies(int Which);
void* QuillworkAbiCopies(int Which) {
  switch (Which) {
    case 0: return _ZTVN10__cxxabiv117__class_type_infoE;
    case 1: return _ZTVN10__cxxabiv120__si_class_type_infoE;
    case 2: return _ZTVN10__cxxabiv121__vmi_class_type_infoE;
    case 3: return _ZTVN10__cxxabiv119__pointer_type_infoE;
    case 4: return _ZTVN10__cxxabiv120__function_type_infoE;
    default: return (void*)&__cxa_pure_virtual;
  }
}
