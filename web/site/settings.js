// The reader's switches (screen-reader mode, night vision), kept in the browser's storage. A
// storage that refuses them leaves each switch working for the visit.

export function storedSwitch(storage, key) {
  const read = () => {
    try {
      return storage !== null && storage.getItem(key) === 'on';
    } catch (error) {
      return false;
    }
  };
  return {
    on: read(),
    set(on) {
      this.on = on;
      try {
        if (storage !== null) {
          storage.setItem(key, on ? 'on' : 'off');
        }
      } catch (error) {
        // kept for this visit only; the answer store says so when it is refused too
      }
    },
  };
}

// The page's Storage, or null where the browser refuses it (some private windows throw on the
// very access).
export function pageStorage() {
  try {
    const storage = window.localStorage;
    return storage || null;
  } catch (error) {
    return null;
  }
}
