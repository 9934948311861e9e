// Owns the test programs' shared precompiled header (cmake/PellarBuildSpeed.cmake).
int main()
{
    return 0;
}
