// Read by LeakSanitizer in sanitizer builds; ignored otherwise. fontconfig keeps its
// configuration, and libdbus (reached by SDL's video start-up) its bus state, for the
// life of the process on purpose; neither is a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
