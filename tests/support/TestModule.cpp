// A loadable module for the tests of library loading.

extern "C" int qv_test_module_answer() { return 42; }
