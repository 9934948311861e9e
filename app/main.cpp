// The program's entry point.
#include "QZMain.h"

int main(int argc, char** argv)
{
    return QZRun(argc, argv);
}
