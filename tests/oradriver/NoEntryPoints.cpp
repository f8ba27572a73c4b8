// A loadable library that exports none of the client's functions: the
// driver must refuse it by name and stay unloaded.
extern "C" int selvaneNotAClient() {
    return 0;
}
