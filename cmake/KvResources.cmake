# Lays out the build-time resource folder next to the executable:
#   Resources/Tools/pngquant  -> the system's pngquant, found at configure time
find_program(KV_PNGQUANT pngquant REQUIRED)
file(MAKE_DIRECTORY "${KV_RESOURCE_DIR}/Tools")
file(CREATE_LINK "${KV_PNGQUANT}" "${KV_RESOURCE_DIR}/Tools/pngquant" SYMBOLIC)
#   Resources/Mimicore_Mimicore.bundle/Resources/Locales/en.json -> the fake-data generator's locale data
configure_file("${PROJECT_SOURCE_DIR}/resources/Mimicore/Locales/en.json"
               "${KV_RESOURCE_DIR}/Mimicore_Mimicore.bundle/Resources/Locales/en.json" COPYONLY)
