/*
 * Starts the program by passing the command line to pivraMain and returning its result as the exit
 * code.
 */
#include "pivramain.h"

int main(int argc, char **argv)
{
    return pivraMain(argc, argv);
}
