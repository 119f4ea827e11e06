// The page's own sound control: a mute button and a volume slider beside the game's Music
// setting. Both act on the sound at once (the game's setting needs a new game) and are kept by
// this browser.
export class VolumeControl {
  #button;
  #slider;
  #sound;
  #keep;

  // sound: the page's Sound; keep(level): stores { volume, muted }.
  constructor(button, slider, sound, keep) {
    this.#button = button;
    this.#slider = slider;
    this.#sound = sound;
    this.#keep = keep;
    slider.value = String(Math.round(sound.level.volume * 100));
    button.addEventListener('click', () => this.#change({ muted: !sound.level.muted }));
    // Moving the slider also unmutes: a player who turns it up wants to hear it.
    slider.addEventListener('input', () => this.#change({ volume: Number(slider.value) / 100, muted: false }));
    this.#show();
  }

  #change(level) {
    this.#sound.setLevel(level);
    this.#keep(this.#sound.level);
    this.#show();
  }

  #show() {
    const { muted } = this.#sound.level;
    this.#button.textContent = muted ? '🔇' : '🔊';
    this.#button.setAttribute('aria-pressed', muted ? 'true' : 'false');
    this.#button.title = muted ? 'Sound off: click to hear it again' : 'Sound on: click to mute';
  }
}
