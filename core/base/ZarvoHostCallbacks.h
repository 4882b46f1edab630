// The host program's call-backs: plain C functions the host registers with the assay engine. Every one
// but the file-write-error call-back receives the host context (SetUDAQFormDevicePointer) first.
#pragma once

#include <cstdint>

// These signatures are a binary contract with the host: changing a parameter, its order or a
// return type breaks programs built against the old form, and the compiler cannot report it across
// that boundary. The host context is the pointer given to SetUDAQFormDevicePointer, carried as an
// integer, so the host casts it back to its own type.
extern "C"
{
typedef bool (*ZarvoLoadSampleMsgCallback)(intptr_t host);
// A typedef makes no new type. This one is identical to the other void call-backs that take only
// the host, such as ZarvoSamplingRunCompleteCallback, so a function registered for the wrong event
// still compiles.
typedef void (*ZarvoAbortProtocolCallback)(intptr_t host);
// The text comes without a length, so it is read up to its terminating zero.
typedef void (*ZarvoWorkListErrMsgCallback)(intptr_t host, char* text);
typedef void (*ZarvoShowSlectedWellCallback)(intptr_t host, long row, long column);
// Some neighbouring values share a type, so the compiler cannot notice a swap: originalVolume and
// dilutionFactor are both float, and sample and events are both long.
typedef void (*ZarvoSetSampleInfoCallback)(intptr_t host, long sample, char* sampleId, long events, bool saveFcs20,
                                           float originalVolume, float dilutionFactor);
// The protocol is passed as a number, following the rule described at
// CZarvoHandleRegistry::ForHost: a handle when the engine was handed out through the interface,
// the object's address when a C++ host made the engine itself. A host must therefore not assume
// that it can cast the value to a pointer.
typedef void (*ZarvoStartSamplingCallback)(intptr_t host, intptr_t protocol);
typedef void (*ZarvoStartingNextReplicateCallback)(intptr_t host);
typedef void (*ZarvoSamplingRunCompleteCallback)(intptr_t host);
// Row and column are references, so the host can write its choice back through them. Four rows of
// the list below share this type (AdjustWellSelection, PromptZarvoCheckTubes,
// BackFlushWellSelection and QuickCleanWellSelection), so a change here alters all four. On 64-bit
// Unix systems long has 64 bits; a host in another language must declare that width.
typedef bool (*ZarvoWellSelectionCallback)(intptr_t host, long& row, long& column);
typedef void (*ZarvoPrepareForNextReplicateCallback)(intptr_t host);
typedef void (*ZarvoStartAdjustSettingsCallback)(intptr_t host, intptr_t protocol);
typedef void (*ZarvoAdjustSettingsCompleteCallback)(intptr_t host);
typedef void (*ZarvoAdjustSettingsAbortedCallback)(intptr_t host);
typedef void (*ZarvoSequencerProtocolCompleteCallback)(intptr_t host, bool worklistErrors);
typedef int (*ZarvoDisplaySettingsCallback)(intptr_t host);
typedef void (*ZarvoCheckSequencerProtocolCompleteCallback)(intptr_t host);
typedef void (*ZarvoSetPauseResumeBtnTextCallback)(intptr_t host, bool resumed);
// Shared by StartBackflush and StartQuickClean. One host function may serve both, but it learns
// which one started only from the protocol value.
typedef void (*ZarvoStartProtocolCallback)(intptr_t host, intptr_t protocol);
// Shared by BackflushComplete and QuickCleanComplete. It carries no protocol, so a host that must
// tell the two ends apart has to register a separate function for each.
typedef void (*ZarvoProtocolCompleteCallback)(intptr_t host);
// Session and csvFile are references through which the host can hand objects back as numbers.
// CZarvoHandleRegistry::FromHost describes the reverse translation, which yields null for a handle
// that the engine does not own.
typedef bool (*ZarvoStartNewSessionCallback)(intptr_t host, intptr_t& session, intptr_t& csvFile);
typedef bool (*ZarvoGetWorklistFileNameCallback)(intptr_t host, char* buffer);
typedef void (*ZarvoDisplayFCSLogMsgCallback)(intptr_t host, char* text);
// Its registration name does not follow the accessor suffix: the row EoSCleaningTrayMsg is
// registered through RegisterEndofSessionCleaningCallback.
typedef bool (*ZarvoEoSCleaningTrayMsgCallback)(intptr_t host, char* text);
typedef void (*ZarvoDisplayDialogCallback)(intptr_t host, char* text);
typedef int (*ZarvoUpdateDisplayForInstTypeCallback)(intptr_t host, short type);
// With no host context among the arguments, the host's function has to reach its own state some
// other way, for example through a global. The texts are const here, unlike those of the other
// message call-backs, so the function must not write to them.
typedef bool (*ZarvoDisplayFileWriteErrorCallback)(const char* message, const char* firstButton,
                                                   const char* secondButton);
}

// One row per call-back: accessor suffix, function type, registration name. The engine derives its
// Register<...> and Call<...> operations and its storage from this list.
#define ZARVO_HOST_CALLBACKS(X)                                                                           \
    X(LoadSampleMsg, ZarvoLoadSampleMsgCallback, RegisterLoadSampleMsgCallback)                           \
    X(AbortProtocol, ZarvoAbortProtocolCallback, RegisterAbortProtocolCallback)                           \
    X(WorkListErrMsg, ZarvoWorkListErrMsgCallback, RegisterWorkListErrMsgCallback)                        \
    X(ShowSlectedWell, ZarvoShowSlectedWellCallback, RegisterShowSlectedWellCallback)                     \
    X(SetSampleInfo, ZarvoSetSampleInfoCallback, RegisterSetSampleInfoCallback)                           \
    X(StartSampling, ZarvoStartSamplingCallback, RegisterStartSamplingCallback)                           \
    X(StartingNextReplicate, ZarvoStartingNextReplicateCallback, RegisterStartingNextReplicateCallback)   \
    X(SamplingRunComplete, ZarvoSamplingRunCompleteCallback, RegisterSamplingRunCompleteCallback)         \
    X(AdjustWellSelection, ZarvoWellSelectionCallback, RegisterAdjustWellSelectionCallback)               \
    X(PromptZarvoCheckTubes, ZarvoWellSelectionCallback, RegisterPromptZarvoCheckTubesCallback)           \
    X(PrepareForNextReplicate, ZarvoPrepareForNextReplicateCallback, RegisterPrepareForNextReplicateCallback) \
    X(StartAdjustSettings, ZarvoStartAdjustSettingsCallback, RegisterStartAdjustSettingsCallback)         \
    X(AdjustSettingsComplete, ZarvoAdjustSettingsCompleteCallback, RegisterAdjustSettingsCompleteCallback) \
    X(AdjustSettingsAborted, ZarvoAdjustSettingsAbortedCallback, RegisterAdjustSettingsAbortedCallback)   \
    X(SequencerProtocolComplete, ZarvoSequencerProtocolCompleteCallback,                                  \
      RegisterSequencerProtocolCompleteCallback)                                                          \
    X(CheckSequencerProtocolComplete, ZarvoCheckSequencerProtocolCompleteCallback,                        \
      RegisterCheckSequencerProtocolCompleteCallback)                                                     \
    X(SetPauseResumeBtnText, ZarvoSetPauseResumeBtnTextCallback, RegisterSetPauseResumeBtnTextCallback)   \
    X(StartBackflush, ZarvoStartProtocolCallback, RegisterStartBackflushCallback)                         \
    X(BackflushComplete, ZarvoProtocolCompleteCallback, RegisterBackflushCompleteCallback)                \
    X(StartQuickClean, ZarvoStartProtocolCallback, RegisterStartQuickCleanCallback)                       \
    X(QuickCleanComplete, ZarvoProtocolCompleteCallback, RegisterQuickCleanCompleteCallback)              \
    X(StartNewSession, ZarvoStartNewSessionCallback, RegisterStartNewSessionCallback)                     \
    X(GetWorklistFileName, ZarvoGetWorklistFileNameCallback, RegisterGetWorklistFileNameCallback)         \
    X(BackFlushWellSelection, ZarvoWellSelectionCallback, RegisterBackFlushWellSelectionCallback)         \
    X(QuickCleanWellSelection, ZarvoWellSelectionCallback, RegisterQuickCleanWellSelectionCallback)       \
    X(DisplayFCSLogMsg, ZarvoDisplayFCSLogMsgCallback, RegisterDisplayFCSLogMsgCallback)                  \
    X(EoSCleaningTrayMsg, ZarvoEoSCleaningTrayMsgCallback, RegisterEndofSessionCleaningCallback)          \
    X(DisplayDialog, ZarvoDisplayDialogCallback, RegisterDisplayDialog)                                   \
    X(UpdateDisplayForInstType, ZarvoUpdateDisplayForInstTypeCallback, RegisterUpdateDisplayForInstTypeCallback) \
    X(DisplayFileWriteError, ZarvoDisplayFileWriteErrorCallback, RegisterDisplayFileWriteError)
