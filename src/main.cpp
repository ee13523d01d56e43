// Vantrel's entry point: everything happens in run(), which never returns.
#include "app/run.h"

int main(int argc, char** argv) { vantrel::run(argc, argv); }
