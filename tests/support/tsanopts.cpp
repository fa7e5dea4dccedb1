// ThreadSanitizer's options for the programs of the tests of work on several
// threads at once (pd_thread_sanitizer_runtime, tests/CMakeLists.txt): a
// report of two locks taken in both orders shows where each was taken
// first.  A program that reported ends with 66.
extern "C" const char *__tsan_default_options(void)
{
    return "second_deadlock_stack=1";
}
