# What the legacy library calls of the core: its library context (the process-wide state lives there), the
# handle registry, the raw-data buffer pool, the host call-backs and the worklist log, the file classes,
# the gate definition language.
set(ZARVO_LEGACY_CORE_SOURCES
    acq/CAcqBuffer.cpp
    acq/CAcqBuffMgr.cpp
    base/ZarvoLibrary.cpp
    base/CZarvoHandleRegistry.cpp
    drivers/ZarvoDriverCallbacks.cpp
    protocols/ZarvoWorklistLog.cpp
    files/CZarvoFile.cpp
    files/CZarvoFileException.cpp
    files/ZarvoFcsFormat.cpp
    gating/ZarvoGateDefinition.cpp)
# The DNA-fragmentation row is the blue build's writer, over this library's engine.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    generations/blue/ZarvoBlueRowCells.cpp
    generations/blue/ZarvoMarloResultRow.cpp)
# So are the cytotoxicity and dye-tracking rows, over this library's CFSE engines.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    generations/blue/ZarvoDyeResultSource.cpp
    generations/blue/ZarvoFynloreResultRow.cpp
    generations/blue/ZarvoQuenmorResultRow.cpp)
# The FCS file's export: the core's one integer conversion with the early generation's scaling and sample
# number, the rule of this generation's data sets.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    files/ZarvoFcs20Conversion.cpp
    generations/early/ZarvoEarlyFcs20.cpp)
# The session's close asks the one rights store of all generations whether to protect what it wrote.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    base/ZarvoAccessRights.cpp
    base/CZarvoUtility.cpp
    files/ZarvoWriteSteps.cpp)

# The single-tube card: the core's entry-point binding, register bus, settings-memory exchange and scan
# rate (the CRC of its utilities is listed above); the syringe model and power windows are the legacy
# layer's own.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    drivers/tube/ZarvoTivanBus.cpp)

# The plate instrument's USB link and tray transport: the core's, in this library's own context.
list(APPEND ZARVO_LEGACY_CORE_SOURCES
    usb/CZarvoUSBLink.cpp
    drivers/plate/CZarvoTrayComm.cpp
    drivers/plate/CZarvoTrayController.cpp
    drivers/plate/CZarvoTrayUSB.cpp)
