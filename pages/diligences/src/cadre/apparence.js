// Apparence : teinte d'accent, palettes de nuit, page « Apparence & Configuration ».
// Préférences de la machine, hors des profils. Publie : ACCENTS, curHue, applyHue, applyPalette,
// renderSettings.
// Attend : KPI_DEFS, kpiVis, saveKpi, sjAuDemarrage, sjIconeTheme, sjSaveTheme.
'use strict';

const ACCENTS = [
  { nom: 'Violet Ordalis (défaut)', h: 245, c: '#5034DC' },
  { nom: 'Or', h: 43, c: '#c9a84c' },
  { nom: 'Indigo', h: 230, c: '#5b6abf' },
  { nom: 'Émeraude', h: 160, c: '#34a07e' },
  { nom: 'Rose', h: 340, c: '#c44466' },
  { nom: 'Cyan', h: 190, c: '#2098a8' },
  { nom: 'Violet', h: 270, c: '#8844cc' },
  { nom: 'Corail', h: 15, c: '#d05540' },
  { nom: 'Forêt', h: 145, c: '#2e8b57' },
];

const _SJ_PALETTES = {
  blue: { '--navy': '#08111F', '--navy2': '#0C1A2E', '--card': '#0F2040', '--card2': '#132847', '--border': '#1D3557', '--border2': '#2A4A72', '--text2': '#A9BCD6', '--text3': '#8FA6C4' },
  grey: { '--navy': '#131316', '--navy2': '#242424', '--card': '#1C1C20', '--card2': '#383838', '--border': '#3A3A41', '--border2': '#484848', '--text2': '#C2C2BB', '--text3': '#ABABA4' },
};

function _sjLire(cle) {
  try { return localStorage.getItem(cle); } catch (e) { return null; }
}
function _sjEcrire(cle, valeur) {
  try {
    if (valeur === null) localStorage.removeItem(cle); else localStorage.setItem(cle, valeur);
  } catch (e) { /* gardé pour la séance */ }
}

// Ce qui est en vigueur pour la séance, même si le stockage refuse d'écrire.
let _sjAccentChoisi = _sjLire('sj-accent-choisi') === '1';
let curHue = 245;
if (_sjAccentChoisi) {
  const _sjTeinteLue = parseInt(_sjLire('sj-hue'), 10);
  curHue = isNaN(_sjTeinteLue) ? 245 : _sjTeinteLue;
}

// Le style de la racine (absent du document de substitution des essais sous Node).
function _sjStyleRacine() {
  const st = document.documentElement && document.documentElement.style;
  return st && typeof st.setProperty === 'function' ? st : { setProperty: function () {}, removeProperty: function () {} };
}

function applyHue(h, chosen) {
  curHue = Number(h);
  if (chosen) {
    if (curHue === 245) {
      _sjAccentChoisi = false;
      _sjEcrire('sj-accent-choisi', null);
      _sjEcrire('sj-hue', null);
    } else {
      _sjAccentChoisi = true;
      _sjEcrire('sj-hue', String(curHue));
      _sjEcrire('sj-accent-choisi', '1');
    }
  }
  const racine = _sjStyleRacine();
  if (!_sjAccentChoisi) {
    curHue = 245;
    racine.removeProperty('--gold');
    racine.removeProperty('--gold-fond');
    racine.removeProperty('--gold2');
    return;
  }
  racine.setProperty('--gold', 'hsl(' + curHue + ',55%,54%)');
  racine.setProperty('--gold-fond', 'hsl(' + curHue + ',55%,54%)');
  racine.setProperty('--gold2', 'hsl(' + curHue + ',60%,65%)');
}

function applyPalette(name, chosen) {
  if (chosen) {
    _sjEcrire('sj-palette', String(name));
    _sjEcrire('sj-palette-choisie', '1');
  }
  const racine = _sjStyleRacine();
  const valeurs = _SJ_PALETTES[name];
  Object.keys(_SJ_PALETTES.blue).forEach(function (v) {
    if (valeurs) racine.setProperty(v, valeurs[v]);
    else racine.removeProperty(v);
  });
}

sjAuDemarrage(function () {
  applyHue(curHue);

  window.addEventListener('load', function () {
    const nom = _sjLire('sj-palette-choisie') === '1' ? (_sjLire('sj-palette') || 'encre') : 'encre';
    applyPalette(nom);
  });
});

const _SJ_COCHE = html`<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="#fff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M5 12l5 5 9-10"/></svg>`;

function _sjMarquerTeinte() {
  Array.prototype.forEach.call(document.querySelectorAll('#accent-grid .accent-sw'), function (b) {
    const sel = Number(b.dataset.h) === curHue;
    b.classList.toggle('sel', sel);
    b.setAttribute('aria-pressed', sel ? 'true' : 'false');
    b.innerHTML = html`${sel ? _SJ_COCHE : ''}`;
  });
}

function renderSettings() {
  const grille = document.getElementById('accent-grid');
  if (grille) {
    grille.innerHTML = html`${ACCENTS.map(function (a) {
      return html`<button type="button" class="accent-sw" data-h="${a.h}" title="${a.nom}" aria-label="${a.nom}" style="background:${a.c}"></button>`;
    })}`;
    _sjMarquerTeinte();
  }
  const curseur = document.getElementById('hue-slider');
  if (curseur) curseur.value = String(curHue);
  const valeur = document.getElementById('hue-val');
  if (valeur) valeur.textContent = curHue + '°';
  const puces = document.getElementById('kpi-cfg');
  if (puces) {
    puces.innerHTML = html`${KPI_DEFS.map(function (k, i) {
      const on = kpiVis.indexOf(k.id) !== -1;
      return html`<button type="button" class="kpi-toggle-chip${on ? ' on' : ''}" data-i="${i}" aria-pressed="${on}">${k.lbl}</button>`;
    })}`;
  }
}

// Boutons de la page : délégation, la page pouvant être redessinée à tout moment.
sjAuDemarrage(function () {
  document.addEventListener('click', function (e) {
    const cible = e.target && e.target.closest ? e.target : null;
    if (!cible) return;
    const b = cible.closest('#page-settings button, #page-settings .accent-sw');
    if (!b) return;
    const corps = document.body.classList;
    if (b.id === 'set-dark' || b.id === 'set-blue' || b.id === 'set-grey') {
      corps.remove('light');
      sjSaveTheme();
      applyPalette(b.id === 'set-blue' ? 'blue' : b.id === 'set-grey' ? 'grey' : 'encre', true);
      sjIconeTheme();
    } else if (b.id === 'set-light') {
      corps.add('light');
      sjSaveTheme();
      sjIconeTheme();
    } else if (b.classList.contains('accent-sw')) {
      applyHue(Number(b.dataset.h), true);
      renderSettings();
    } else if (b.id === 'reset-accent') {
      applyHue(245, true);
      renderSettings();
    } else if (b.classList.contains('kpi-toggle-chip')) {
      const def = KPI_DEFS[Number(b.dataset.i)];
      if (!def) return;
      const pos = kpiVis.indexOf(def.id);
      if (pos === -1) kpiVis.push(def.id); else kpiVis.splice(pos, 1);
      saveKpi();
      renderSettings();
    }
  });

  document.addEventListener('input', function (e) {
    if (!e.target || e.target.id !== 'hue-slider') return;
    const h = Number(e.target.value);
    applyHue(h, true);
    const valeur = document.getElementById('hue-val');
    if (valeur) valeur.textContent = curHue + '°';
    _sjMarquerTeinte();
  });
});
