package com.brivano.wardlark;

import com.brivano.wardlark.test.HostLog;

/** The host activity as the game reaches it: the more button, the main-screen notice, the
 * language notice; the instance methods answer with the one activity. */
public final class wardlark {
    private static final wardlark instance = new wardlark();

    private wardlark() {}

    private static wardlark heard(String method) {
        HostLog.record("wardlark." + method);
        return instance;
    }

    public static wardlark getInstance() {
        return heard("getInstance");
    }

    public static wardlark showMore() {
        return heard("showMore");
    }

    public static wardlark hideMore() {
        return heard("hideMore");
    }

    public static wardlark mainScreenTrue() {
        return heard("mainScreenTrue");
    }

    public static wardlark mainScreenFalse() {
        return heard("mainScreenFalse");
    }

    public static void call_multilang(String languageId) {
        HostLog.record("wardlark.call_multilang " + languageId);
    }
}
