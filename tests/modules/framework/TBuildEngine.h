// One engine of the program's build for the whole test program, as the acquisition window holds one.
#pragma once

#include "app/TZarvoCore.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

inline ZarvoHandle SharedBuildEngine(const char* applicationName)
{
    using EngineFactory = ZarvoHandle (*)(ZarvoHandle driver, int* result);
    static ZarvoHandle engine = [applicationName] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication(applicationName);
        const ZarvoHandle driver = core.Table().CreateZarvoInstrumentDriverDetached();
        auto factory = reinterpret_cast<EngineFactory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        EXPECT_NE(factory, nullptr);
        int result = 0;
        return factory ? factory(driver, &result) : ZarvoHandle(0);
    }();
    return engine;
}
