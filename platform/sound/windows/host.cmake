# The sound on Windows: waveOut of the system's multimedia library.
target_link_libraries(platform_sound PUBLIC winmm)
