// Lets the out-of-memory tests see a failed allocation instead of the sanitizer's report, and
// keeps the C library's own lasting allocations out of the leak report. Each sanitizer looks its
// functions up by name in every program it runs.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}

// The C library keeps what it derives from a locale's name when it first loads that language's
// message catalogue, once per process (46 bytes, however many texts follow), where LeakSanitizer
// finds no pointer to it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}
