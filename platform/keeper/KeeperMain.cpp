// NimbraKeeper: the keeper of one program that a host starts (platform/ChildKeeper.h). It ships
// beside the feedback library (and the programs) that start programs through it.
#include "platform/ChildKeeper.h"

int main(int argc, char** argv)
{
    return child_keeper::KeeperMain(argc, argv);
}
