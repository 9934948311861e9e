// A shared object in the plug-in folder without the plug-in entry: it is
// opened, found wanting and closed again.
extern "C" int IMTestNoEntryValue()
{
    return 7;
}
