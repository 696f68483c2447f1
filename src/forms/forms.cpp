// uic output is header-only; this gives the static library its one source.
namespace kyv_forms {
int formsLibrary = 0;
}
