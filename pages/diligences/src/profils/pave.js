// Le pavé du code : saisie, vérification, ouverture du profil protégé (ou confirmation d'une
// suppression).
// Publie : pinOpen, pinClose, pinKey, pinErreur, pinUpdateDots.
// Attend : pfActivate, pfShowScreen, sjAuDemarrage, sjCle, sjCodeJuste, sjCryptoDispo, sjDechiffrerAvec,
// sjEstChiffre, sjProfils, sjRead, sjVerifierPin.
'use strict';
const { _pfEl, _pfMessage, _sjApresEcritures, _sjPrendreCle } = sjProfils;

const _pin = { profil: null, chiffres: '', occupe: false, apres: null, auto: null, flash: null, essai: 0 };
const _PIN_LIGNE = 'Entrez votre code PIN';
const _PIN_LIGNE_SUPPRESSION = 'Entrez le PIN pour supprimer';

function _pinOuvert() {
  const o = _pfEl('pin-overlay');
  return !!(o && o.classList.contains('open'));
}

// La longueur du code n'est rangée nulle part : le pavé montre au moins quatre points, un de plus
// par chiffre tapé au-delà, et essaie le code en silence à chaque chiffre dès le quatrième.
const _PIN_POINTS = 4;

function _pinLigne(texte) {
  const sub = _pfEl('pin-sub');
  if (sub) sub.textContent = texte;
}

// pinOpen(profil, apresSuppression) : ouvre le pavé pour un profil ; avec apresSuppression, le pavé
// confirme une suppression au lieu d'ouvrir le profil.
function pinOpen(profile, apresSuppression) {
  clearTimeout(_pin.auto);
  clearTimeout(_pin.flash);
  _pin.profil = profile;
  _pin.chiffres = '';
  _pin.occupe = false;
  _pin.apres = apresSuppression || null;
  const titre = _pfEl('pin-title');
  if (titre) titre.textContent = profile ? profile.name : '';
  _pinLigne(_pin.apres ? _PIN_LIGNE_SUPPRESSION : _PIN_LIGNE);
  const err = _pfEl('pin-err');
  if (err) err.textContent = '';
  pinUpdateDots();
  const o = _pfEl('pin-overlay');
  if (o) o.classList.add('open');
}

function pinClose() {
  clearTimeout(_pin.auto);
  clearTimeout(_pin.flash);
  _pin.profil = null;
  _pin.chiffres = '';
  _pin.apres = null;
  _pin.occupe = false;
  const o = _pfEl('pin-overlay');
  if (o) o.classList.remove('open');
}

function pinUpdateDots(erreur) {
  const zone = _pfEl('pin-dots');
  if (!zone) return;
  const n = Math.max(_PIN_POINTS, _pin.chiffres.length);
  const points = [];
  for (let i = 0; i < n; i++) {
    points.push(html`<span class="pin-dot${i < _pin.chiffres.length ? ' on' : ''}${erreur ? ' err' : ''}"></span>`);
  }
  zone.innerHTML = html`${points}`;
}

// pinErreur(message) : le message, les points en erreur, puis 600 ms après un code à refaire.
function pinErreur(message) {
  const err = _pfEl('pin-err');
  if (err) err.textContent = message;
  pinUpdateDots(true);
  clearTimeout(_pin.flash);
  _pin.flash = setTimeout(function () {
    _pin.chiffres = '';
    pinUpdateDots();
  }, 600);
}

// pinKey(touche) : un chiffre, 'del' ou 'ok'. Rien pendant une vérification.
function pinKey(key) {
  if (_pin.occupe || !_pin.profil) return;
  const k = String(key);
  if (k === 'del') {
    _pin.chiffres = _pin.chiffres.slice(0, -1);
    clearTimeout(_pin.auto);
    const err = _pfEl('pin-err');
    if (err) err.textContent = '';
    pinUpdateDots();
    return;
  }
  if (k === 'ok') {
    _pinVerifier();
    return;
  }
  if (!/^[0-9]$/.test(k) || _pin.chiffres.length >= 8) return;
  _pin.chiffres += k;
  pinUpdateDots();
  if (_pin.chiffres.length >= 4) {
    clearTimeout(_pin.auto);
    _pin.auto = setTimeout(_pinEssaiSilencieux, 150);
  }
}

// Un code peut-être complet : juste, il ouvre comme une validation ; faux, rien ne s'affiche (le
// code est peut-être plus long), l'erreur attend la validation (✓ ou Entrée).
function _pinEssaiSilencieux() {
  const p = _pin.profil;
  const code = _pin.chiffres;
  if (!p || _pin.occupe || code.length < 4 || !sjCryptoDispo()) return;
  const essai = ++_pin.essai;
  sjCodeJuste(p, code).then(function (juste) {
    if (juste && essai === _pin.essai && _pin.profil === p && _pin.chiffres === code && !_pin.occupe) _pinVerifier();
  });
}

async function _pinVerifier() {
  clearTimeout(_pin.auto);
  const p = _pin.profil;
  const code = _pin.chiffres;
  if (!p || _pin.occupe || code.length < 4) return;
  if (!sjCryptoDispo()) {
    pinErreur('Chiffrement indisponible ici (ouvrez l\'appli en https ou en local)');
    return;
  }
  const apres = _pin.apres;
  _pin.occupe = true;
  _pinLigne('Vérification…');
  let cle;
  try {
    cle = await sjVerifierPin(p, code);
  } catch (e) {
    console.error('Vérification du code :', e);
    _pin.occupe = false;
    _pinLigne(apres ? _PIN_LIGNE_SUPPRESSION : _PIN_LIGNE);
    pinErreur('Erreur de chiffrement');
    return;
  }
  if (_pin.profil !== p) return;   // fermé pendant la vérification
  _pin.occupe = false;
  _pinLigne(apres ? _PIN_LIGNE_SUPPRESSION : _PIN_LIGNE);
  if (!cle) {
    pinErreur('PIN incorrect');
    return;
  }
  pinClose();
  if (apres) { apres(); return; }
  _sjPrendreCle(p.id, cle);
  // Les écritures encore en file pour ce profil passent avant la relecture de sa base.
  await new Promise(function (fin) { _sjApresEcritures(fin); });
  const stocke = sjRead('sjp-' + p.id + '-data', null);
  if (!sjEstChiffre(stocke)) { pfActivate(p.id); return; }
  let base;
  try {
    base = JSON.parse(await sjDechiffrerAvec(cle, stocke));
  } catch (e) {
    console.error('Base du profil :', e);
    if (sjCle && sjCle.pid === p.id) sjCle = null;
    _pfMessage('Données du profil illisibles', 'err');
    pfShowScreen();
    return;
  }
  pfActivate(p.id, base);
}

// Le clavier pendant que le pavé est ouvert : rien ne passe aux raccourcis de la page.
function _pinClavier(e) {
  if (!_pinOuvert()) return;
  e.stopImmediatePropagation();
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  let k = null;
  if (/^[0-9]$/.test(e.key)) k = e.key;
  else if (/^(Digit|Numpad)[0-9]$/.test(e.code || '')) k = e.code.slice(-1);   // rangée AZERTY sans Maj
  else if (e.key === 'Backspace') k = 'del';
  else if (e.key === 'Enter') k = 'ok';
  if (e.key === 'Escape') {
    e.preventDefault();
    pinClose();
    return;
  }
  if (k === null) return;
  e.preventDefault();
  pinKey(k);
}

function _pinClic(e) {
  const t = e.target;
  if (!t || typeof t.closest !== 'function') return;
  const touche = t.closest('#pin-overlay .pin-k');
  if (touche) { pinKey(touche.getAttribute('data-k')); return; }
  if (t.closest('#pin-x')) pinClose();
}

sjAuDemarrage(function () {
  document.addEventListener('keydown', _pinClavier, true);
  document.addEventListener('click', _pinClic);
});
