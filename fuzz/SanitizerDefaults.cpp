// AddressSanitizer's defaults for the fuzz targets. Its quarantine of freed
// memory (256 MB by default) fills up over a few thousand runs and is most of
// a target's peak memory; 32 MB still holds many runs' worth of freed blocks
// for use-after-free reports.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}
