#include "cli/driver.hpp"

int main(int argc, char** argv) { return drevanto::cli::run_cli(argc, argv); }
