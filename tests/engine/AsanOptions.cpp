// Lets the out-of-memory tests see a failed allocation instead of the sanitizer's report. Each
// sanitizer looks its function up by name in every program it runs.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
